#pragma once

#include <string>

#include "game/player/LedgerStore.h"
#include "hostkit/KeyValueDefaults.h"

// A ledger store of its own file (hostkit's key-value defaults at path), for a device
// that is not the game's own: the simulation's devices and the ledger's tests. Dropping
// it closes the file; a new one on the same path reads what was stored.
class FileLedgerStore : public LedgerStore {
public:
    explicit FileLedgerStore(const std::string& path);

    hostkit::KeyValueDefaults& defaults() { return _defaults; }

    std::string path() const override;
    bool has(const std::string& key) const override;
    int getInt(const std::string& key, int fallback) const override;
    std::string getString(const std::string& key, const std::string& fallback) const override;
    bool setInt(const std::string& key, int value) override;
    bool setString(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    void beginBatch() override;
    bool endBatch() override;
    bool batchOpen() const override;
    bool keepCopy() override;

private:
    hostkit::KeyValueDefaults _defaults;
    int _depth = 0;
};
