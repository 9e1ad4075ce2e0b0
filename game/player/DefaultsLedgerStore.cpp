/*
 * Serves the ledger's keys from the game's shared settings. Typed reads and writes go through
 * engine::UserDefault, while path, presence, removal and the last good copy are asked of the
 * standard defaults directly. Batches are objects on a stack, which lets beginBatch and endBatch
 * be separate calls.
 */
#include "game/player/DefaultsLedgerStore.h"

#include "engine/core/Log.h"
#include "hostkit/KeyValueDefaults.h"

namespace {

engine::UserDefault* settings()
{
    return engine::UserDefault::getInstance();
}

} // namespace

std::string DefaultsLedgerStore::path() const
{
    return hostkit::KeyValueDefaults::standardDefaults()->path();
}

bool DefaultsLedgerStore::has(const std::string& key) const
{
    // Asked of the defaults because a typed read cannot tell a missing key from a stored value
    // equal to the fallback.
    return hostkit::KeyValueDefaults::standardDefaults()->objectForKey(key).has_value();
}

int DefaultsLedgerStore::getInt(const std::string& key, int fallback) const
{
    return settings()->getIntegerForKey(key, fallback);
}

std::string DefaultsLedgerStore::getString(const std::string& key, const std::string& fallback) const
{
    return settings()->getStringForKey(key, fallback);
}

bool DefaultsLedgerStore::setInt(const std::string& key, int value)
{
    settings()->setIntegerForKey(key, value);
    return true;
}

bool DefaultsLedgerStore::setString(const std::string& key, const std::string& value)
{
    settings()->setStringForKey(key, value);
    return true;
}

bool DefaultsLedgerStore::remove(const std::string& key)
{
    return hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey(key);
}

void DefaultsLedgerStore::beginBatch()
{
    // Held on the heap so that the batch outlives this call; the newest is ended first.
    _batches.push_back(std::make_unique<engine::UserDefault::Batch>());
}

bool DefaultsLedgerStore::endBatch()
{
    if (_batches.empty()) {
        engine::log("the ledger ended a batch it never began: nothing is stored by it");
        return false;
    }
    // Ended explicitly to learn the result before pop_back destroys the batch.
    const bool stored = _batches.back()->end();
    _batches.pop_back();
    return stored;
}

bool DefaultsLedgerStore::batchOpen() const
{
    // Asks the settings' own batch type, not _batches, which knows just those begun through this
    // object.
    return engine::UserDefault::Batch::open();
}

bool DefaultsLedgerStore::keepCopy()
{
    return hostkit::KeyValueDefaults::standardDefaults()->keepCopyNow();
}
