/*
 * Hands the ledger's calls to a KeyValueDefaults object it owns, opened at the given path, and
 * returns that object's results. For batches it also keeps _depth, the number begun here and not
 * yet ended, which batchOpen answers from.
 */
#include "game/player/FileLedgerStore.h"

#include "engine/core/Log.h"

FileLedgerStore::FileLedgerStore(const std::string& path)
    : _defaults(path)
{
}

std::string FileLedgerStore::path() const
{
    return _defaults.path();
}

bool FileLedgerStore::has(const std::string& key) const
{
    return _defaults.objectForKey(key).has_value();
}

int FileLedgerStore::getInt(const std::string& key, int fallback) const
{
    return _defaults.integerForKey(key, fallback);
}

std::string FileLedgerStore::getString(const std::string& key, const std::string& fallback) const
{
    return _defaults.stringForKey(key, fallback);
}

bool FileLedgerStore::setInt(const std::string& key, int value)
{
    return _defaults.setInteger(key, value);
}

bool FileLedgerStore::setString(const std::string& key, const std::string& value)
{
    return _defaults.setString(key, value);
}

bool FileLedgerStore::remove(const std::string& key)
{
    return _defaults.removeObjectForKey(key);
}

void FileLedgerStore::beginBatch()
{
    ++_depth;
    _defaults.beginBatch();
}

bool FileLedgerStore::endBatch()
{
    // Stops an unmatched end from taking the depth below zero or reaching the defaults.
    if (_depth == 0) {
        engine::log("the ledger ended a batch it never began on %s: nothing is stored by it", _defaults.path().c_str());
        return false;
    }
    // Lowered whether or not the batch is stored; after two begins and one end the depth is 1 and
    // a batch is still open.
    --_depth;
    return _defaults.endBatch();
}

bool FileLedgerStore::batchOpen() const
{
    // A batch begun directly on defaults() is not counted.
    return _depth > 0;
}

bool FileLedgerStore::keepCopy()
{
    return _defaults.keepCopyNow();
}
