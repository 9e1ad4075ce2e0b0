#pragma once

#include <functional>
#include <string>

class LedgerStore;

// Which device a store's uploads come from, and whether its upload base still fits its
// values. An install draws its id once; the store also keeps where it lives (a digest of
// the machine's id and the store's own path), so a store copied to another machine or
// folder takes a new id at its first start there: the store it came from may upload
// beside it, and the server tells devices apart by id. The numbers of one id never go
// back: a store restored from an older copy learns the server's last applied number at
// login (PlayerLedger), before its first upload.
class DeviceIdentity {
public:
    // What becomes of the stored upload base at this start.
    enum class Base {
        Kept,
        // The values as they stand become the base: what changed before this start is
        // another store's to upload (the one it was copied from, or the lost one the copy
        // was made of, which may have uploaded it since).
        Rebased,
        // No base: the values are not all of one moment, so the next login keeps the
        // larger of each value and the server's.
        Dropped,
    };
    struct Start {
        int deviceId = 0;
        bool newId = false;
        Base base = Base::Kept;
    };

    static constexpr const char* kIdKey = "uuid";
    static constexpr const char* kHomeKey = "uuid_home";

    DeviceIdentity() = delete;

    // The digest of the store at storePath on this machine.
    static std::string homeOf(const std::string& storePath);
    // Reads the device id, the store's home and what the store says of its restore;
    // writes nothing. drawId gives a new id.
    static Start read(const LedgerStore& store, const std::string& home, const std::function<int()>& drawId);
    // Stores the id and the home and forgets the store's restore mark; the caller
    // changes the base in the same batch.
    static void keep(LedgerStore& store, const Start& start, const std::string& home);
};
