#pragma once

#include <functional>
#include <string>
#include <vector>

class LedgerStore;

// Which device a store's uploads come from, and whether the store can vouch for its
// upload base. An install draws its id once; the store also keeps where it lives (a
// digest of the machine's id and the store's own path). A store found elsewhere (its
// folder moved or copied, a new machine id) or rebuilt by hostkit (restored from its last
// good copy, salvaged from a damaged file) keeps its id, base and waiting record: it is
// "found", and the next login's data, which says what the server holds of this id,
// decides what its base is (PlayerLedger).
class DeviceIdentity {
public:
    // Why a store cannot vouch for its base (bits).
    enum Found : int {
        kNotFound = 0,
        // Another home: the folder moved or was copied, or the machine's id changed. The
        // store it came from may still upload under the same id.
        kOtherHome = 1,
        // Restored from its last good copy: one moment's values, older than the lost ones.
        kRestored = 2,
        // Salvaged: values of more than one moment, the base among them.
        kSalvaged = 4,
        // Salvaged, but only the upload base is of another moment (or lost): the values
        // are all of the store's last one.
        kBaseLost = 8,
    };
    struct Start {
        int deviceId = 0;
        bool newId = false;
        int found = kNotFound;
        // With kSalvaged: the keys whose values are of another moment; "*" for any.
        std::vector<std::string> otherMoments;
    };

    static constexpr const char* kIdKey = "uuid";
    static constexpr const char* kHomeKey = "uuid_home";

    DeviceIdentity() = delete;

    // The digest of the store at storePath on this machine.
    static std::string homeOf(const std::string& storePath);
    // Reads the device id, the store's home and what the store says of its restore;
    // writes nothing. drawId gives a new id.
    static Start read(const LedgerStore& store, const std::string& home, const std::function<int()>& drawId);
    // Stores the id and the home and forgets the store's restore mark; the caller keeps
    // what the store was found as in the same batch.
    static void keep(LedgerStore& store, const Start& start, const std::string& home);
};
