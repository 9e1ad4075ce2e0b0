// libFuzzer target: any bytes as the contents of the player's settings store, values of
// any kind under the keys the player state reads (integers of any size, booleans, text
// where numbers belong), then the player state loaded from it as at start. What it
// holds afterwards stays within the game's ranges, and so does the store.
// Held values log a line each: run with -close_fd_mask=1 to keep the output quiet.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "game/player/UserData.h"
#include "hostkit/Folders.h"
#include "hostkit/KeyValueDefaults.h"

namespace {

std::vector<std::string> keys()
{
    std::vector<std::string> all = {"jinbi", "zuanshi", "tili", "vip_level", "guanka_th", "jileivipzuanshi",
        "UserTouXiang", "uuid", "userID", "tilibuzu", "days", "zhuanyuan_num_level", "zhuanyuan_sudu_level",
        "user_name", "Version", "dayang_time", "dayang_kaishi"};
    char name[32];
    for (int id = 0; id < 16; ++id) {
        for (const char* format : {"daoju%d_num", "chuju%d_level", "shicai%d", "guanka_%d", "zhuangshi%d"}) {
            std::snprintf(name, sizeof name, format, id);
            all.push_back(name);
        }
    }
    return all;
}

int64_t read64(const uint8_t* data)
{
    int64_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> names = [] {
        // No usable folder: the store lives in memory and each input starts afresh.
        hostkit::Folders::setDataDir("/dev/null/settings-store-fuzz");
        engine::FileUtils::getInstance()->setSearchPaths({std::string(ENGINE_SOURCE_RESOURCES) + "/"});
        return keys();
    }();
    hostkit::KeyValueDefaults::resetStandardDefaults();
    hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
    // Records of a key byte, a kind byte and eight value bytes; text takes the next
    // kind-byte-many bytes as it is.
    size_t at = 0;
    while (at + 10 <= size) {
        const std::string& key = names[data[at] % names.size()];
        const uint8_t kind = data[at + 1];
        const int64_t number = read64(data + at + 2);
        at += 10;
        switch (kind % 4) {
        case 0:
            store->setInteger(key, static_cast<int32_t>(number));
            break;
        case 1:
            store->setBool(key, (number & 1) != 0);
            break;
        case 2: {
            const size_t length = std::min<size_t>(kind / 4, size - at);
            store->setString(key, std::string(reinterpret_cast<const char*>(data + at), length));
            at += length;
            break;
        }
        default:
            // A 64-bit number, as another writer of the file may have left it.
            store->setString(key, std::to_string(number));
            break;
        }
    }
    UserData::destroyInstance();
    UserData* user = UserData::getInstance();
    user->init();
    if (user->getGuankaTh() < 1 || user->getGuankaTh() > UserData::kMaxLevel || user->getJinbi() < 0
        || user->getZuanshi() < 0 || user->tili < 0) {
        __builtin_trap();
    }
    for (int level = 0; level < UserData::kSavedLevels; ++level) {
        const int stars = store->integerForKey("guanka_" + std::to_string(level), 0);
        if (stars < 0 || stars > 3) {
            __builtin_trap();
        }
    }
    for (int id = 0; id < UserData::kProps; ++id) {
        if (user->getDaoju(id) < 0) {
            __builtin_trap();
        }
    }
    UserData::destroyInstance();
    return 0;
}
