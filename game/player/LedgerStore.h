#pragma once

#include <string>

// Where the ledger keeps its keys: typed values by key, and batches whose writes are
// stored together or not at all. The player's values live in the same store, so a batch
// opened here also holds the values written while it is open.
class LedgerStore {
public:
    virtual ~LedgerStore() = default;

    // The store file's path (the device's home is a digest of it).
    virtual std::string path() const = 0;
    virtual bool has(const std::string& key) const = 0;
    virtual int getInt(const std::string& key, int fallback) const = 0;
    virtual std::string getString(const std::string& key, const std::string& fallback) const = 0;
    // False (logged by the store) when the value was not stored.
    virtual bool setInt(const std::string& key, int value) = 0;
    virtual bool setString(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;
    // Batches nest; endBatch is false when the batch's writes are not (or will not be)
    // stored.
    virtual void beginBatch() = 0;
    virtual bool endBatch() = 0;
    // A batch is open: what is read now may still be taken back with it.
    virtual bool batchOpen() const = 0;
    // Makes the store's last good copy now, outside any batch; false when none was made.
    virtual bool keepCopy() = 0;

    // One batch for a scope; end() tells whether it was stored.
    class Batch {
    public:
        explicit Batch(LedgerStore& store)
            : _store(store)
        {
            _store.beginBatch();
        }
        ~Batch() { end(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool end()
        {
            if (_open) {
                _open = false;
                _stored = _store.endBatch();
            }
            return _stored;
        }

    private:
        LedgerStore& _store;
        bool _open = true;
        bool _stored = false;
    };
};
