/*
 * Decides at a start which id a store uploads under and what becomes of its upload base. homeOf
 * digests the machine's id and the store's path; read compares that digest with the stored one,
 * then weighs the restore mark, and keep writes the outcome. Giving keep the same home as read
 * lets the next start recognise the store and leave its id alone.
 */
#include "game/player/DeviceIdentity.h"

#include <xxhash.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "game/player/LedgerStore.h"
#include "hostkit/KeyValueDefaults.h"

namespace {

// Only a digest of the machine's id leaves this file, salted with the game's name, as the
// machine id must not be shown to others as it is.
std::string machineId()
{
    // Tried in order; the first file with a non-empty first line gives the id.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) {
            return id;
        }
    }
    engine::log("device id: this machine has no machine id; the store's folder alone tells where it lives");
    return std::string();
}

// The store's marks of a restore (hostkit::KeyValueDefaults::Restored).
int restoredMark(const LedgerStore& store)
{
    return store.has(hostkit::KeyValueDefaults::kRestoredKey)
        ? store.getInt(hostkit::KeyValueDefaults::kRestoredKey, 0)
        : 0;
}

} // namespace

std::string DeviceIdentity::homeOf(const std::string& storePath)
{
    // The line breaks keep the machine id and the path apart. Changing this text in any way
    // changes each store's home, and read would then give stores with a stored home a new id.
    const std::string text = "savlen device\n" + machineId() + "\n" + storePath;
    // Sixteen hex digits, padded with zeros, and the terminator.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016" PRIx64, static_cast<uint64_t>(XXH64(text.data(), text.size(), 0)));
    return digest;
}

DeviceIdentity::Start DeviceIdentity::read(const LedgerStore& store, const std::string& home,
    const std::function<int()>& drawId)
{
    using Restored = hostkit::KeyValueDefaults::Restored;
    Start start;
    const int stored = store.getInt(kIdKey, 0);
    const std::string storedHome = store.getString(kHomeKey, "");
    // An id of 0 or less counts as none, so the stored home is not compared.
    if (stored <= 0) {
        start.deviceId = drawId();
        start.newId = true;
    } else if (!storedHome.empty() && storedHome != home) {
        engine::log("device id: this store was copied here from another machine or folder; it uploads under a new "
                    "id, and its values as they stand are its upload base");
        start.deviceId = drawId();
        start.newId = true;
        start.base = Base::Rebased;
    } else {
        // A store of a version that kept no home is taken as this one's.
        start.deviceId = stored;
    }
    const int mark = restoredMark(store);
    // Overrides what the home check chose: a store copied from elsewhere whose values are of mixed
    // moments gets a new id and still loses its base.
    if (mark == static_cast<int>(Restored::MixedMoments)) {
        engine::log("device id: the store's values are of more than one moment; its upload base is not used");
        start.base = Base::Dropped;
    } else if (mark == static_cast<int>(Restored::FromCopy) && start.base == Base::Kept) {
        engine::log("device id: the store was restored from its last good copy; its values as they stand are its "
                    "upload base");
        // Reached just when the base was still Kept; the id does not change here.
        start.base = Base::Rebased;
    }
    return start;
}

void DeviceIdentity::keep(LedgerStore& store, const Start& start, const std::string& home)
{
    store.setInt(kIdKey, start.deviceId);
    store.setString(kHomeKey, home);
    // A mark left behind would make the next start rebase or drop the base again.
    if (store.has(hostkit::KeyValueDefaults::kRestoredKey)) {
        store.remove(hostkit::KeyValueDefaults::kRestoredKey);
    }
}
