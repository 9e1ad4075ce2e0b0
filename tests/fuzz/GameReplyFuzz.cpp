// libFuzzer target: any bytes (after one byte choosing the handler) as a reply of the
// game server to the player state's own requests: the login data with every group it
// carries (netdata with the chest draws, gamedata, food materials, props, utensils,
// decorations, level stars, the garden, the mystery market), a first login's data, the
// server time, and an upload's answer. The values that land stay within the game's
// ranges. Refused members log a line each: run with -close_fd_mask=1.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Scheduler.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "game/net/NetState.h"
#include "game/player/UserData.h"
#include "hostkit/Folders.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/RecordingTransport.h"

namespace {

void checkPlayer(UserData* user)
{
    if (user->getGuankaTh() < 1 || user->getGuankaTh() > UserData::kMaxLevel || user->getJinbi() < 0
        || user->getZuanshi() < 0) {
        __builtin_trap();
    }
    for (int id = 0; id < UserData::kProps; ++id) {
        if (user->getDaoju(id) < 0) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static testsupport::RecordingTransport* net = [] {
        hostkit::Folders::setDataDir("/dev/null/game-reply-fuzz");
        engine::FileUtils::getInstance()->setSearchPaths({std::string(ENGINE_SOURCE_RESOURCES) + "/"});
        return new testsupport::RecordingTransport();
    }();
    if (size < 1) {
        return 0;
    }
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    // One player for the run (loading it is what costs): the replies of earlier inputs
    // stay in its values, as a long session's would.
    static UserData* user = [] {
        UserData* made = UserData::getInstance();
        made->init();
        return made;
    }();
    net->clear();
    user->setIsLianwang(true);
    switch (data[0] % 4) {
    case 0:
    case 1:
        user->login(data[0] % 4 == 1);
        net->answer(net->count() - 1, reply);
        break;
    case 2: {
        auto* text = new engine::__String(reply);
        user->onTimeResponse(NetState::Success, text);
        text->release();
        break;
    }
    default:
        // A login that starts the uploads, a change, and the upload's answer.
        user->login(false);
        net->answer(net->count() - 1, R"({"result":[{"status":1}]})");
        user->addJinbi(7);
        engine::Director::getInstance()->getScheduler()->update(1.5f);
        if (net->count() > 0 && net->path(net->count() - 1) == "user/updatedata.lua") {
            net->answer(net->count() - 1, reply);
        }
        break;
    }
    checkPlayer(user);
    user->stopUpload();
    net->clear();
    return 0;
}
