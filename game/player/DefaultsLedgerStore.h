#pragma once

#include <memory>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "game/player/LedgerStore.h"

// The game's own store: the settings (engine::UserDefault over the standard defaults),
// where the player's values live too, so a batch holds them with the ledger's keys.
class DefaultsLedgerStore : public LedgerStore {
public:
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
    std::vector<std::unique_ptr<engine::UserDefault::Batch>> _batches;
};
