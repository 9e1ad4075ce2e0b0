// libFuzzer target: any bytes as a game-server reply, read as the handlers read it: the
// "result" array, its first object's status, and every member of every object through
// each typed read. Refused members log a line each: run with -close_fd_mask=1.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"

namespace {

void readAll(const rapidjson::Value& value, int depth)
{
    if (!value.IsObject() || depth > 32) {
        return;
    }
    const ReplyObject object(&value, "fuzz");
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        int integer = 0;
        double number = 0.0;
        bool flag = false;
        std::string text;
        object.getInt(name.c_str(), integer);
        object.getNumber(name.c_str(), number);
        object.getBool(name.c_str(), flag);
        object.getString(name.c_str(), text);
        (void)object.getObject(name.c_str()).intOr("status", 0);
        readAll(member->value, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const NetReply reply("fuzz", std::string(reinterpret_cast<const char*>(data), size));
    int status = 0;
    reply.status(status);
    for (size_t i = 0; i < reply.size(); ++i) {
        double number = 0.0;
        int integer = 0;
        ReplyObject::toNumber(*reply.at(i), number);
        ReplyObject::toInt(*reply.at(i), integer);
        readAll(*reply.at(i), 0);
    }
    return 0;
}
