#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hostkit {

// The per-user key-value defaults: keys to typed values (boolean, 32-bit integer,
// string) in a SQLite database. Every set is its own committed transaction (WAL,
// synchronous FULL), so a value is on disk when the set returns and a crash or a kill
// loses nothing already written. The database file is created with mode 0600, its
// journal files inherit that mode, and a wider mode on any of them left by an earlier
// run is narrowed on opening. Values never reach the log. Safe from any thread.
//
// Opening checks the file (SQLite's quick check). After a start that found it sound (and
// did not make it), a copy of it is kept beside it at most once a day (its last good
// copy, through SQLite's online backup). A damaged file, or one of zero bytes whatever
// journal lies beside it, is moved aside before anything is read from it (a reading
// that fails is not tried again at the next start) and is kept under a name with the
// date; a fresh file starts from the last good copy with every value still readable in
// the damaged one laid over it. A missing file with a last good copy beside it was lost
// and starts from the copy as well; with no copy it is a new player's, made silently.
// A fresh file is made under
// a temporary name and takes the store's name only when whole. A file that cannot be
// opened for writing is never changed, moved or removed: its readable values are copied
// into memory, where the values of the run live, and the log names the folder and the
// reason.
class KeyValueDefaults {
public:
    enum class Kind { Boolean = 0, Integer = 1, String = 2 };

    // What became of the values of a damaged file.
    enum class Damage {
        None = 0,
        PartlyRead, // the values still readable were kept
        NothingRead,
    };
    // Why the values of this run cannot be kept on disk.
    enum class Unsaved {
        None = 0,
        FileNotWritable,   // the file is there but may not be written (its mode, its owner)
        FolderNotWritable, // the folder takes no new file (the file, its journal or its copy)
        NotAFile,          // a folder or something else that is not a file stands in its place
        CannotOpen,        // any other failure (a full disk, an input/output error)
        FileNotReadable,   // the file is there but may not even be read: nothing of it was read
        SymbolicLink,      // a link stands in its place; it is not followed, so nothing was read
    };
    // What the player must hear about the store found at open.
    struct Notice {
        Damage damage = Damage::None;
        Unsaved unsaved = Unsaved::None;
        // When the last good copy the damaged store started from was made; 0 when no
        // copy gave a value.
        std::time_t copyTime = 0;
        // The store held what the store never makes (a trigger, a view, another table or
        // column): it was kept aside as a damaged one is.
        bool foreignSchema = false;
        bool any() const { return damage != Damage::None || unsaved != Unsaved::None; }
    };

    // One stored value: number holds booleans (0 or 1) and integers, text holds strings.
    struct Value {
        Kind kind = Kind::String;
        int64_t number = 0;
        std::string text;
    };

    // What a fresh file made at open holds besides the player's values, under
    // kRestoredKey (an integer) until its user has taken note and removes it: written in
    // the same transaction as the values, so no start can miss it.
    enum class Restored {
        None = 0,
        FromCopy = 1,     // the last good copy alone: one moment's values, older than the lost ones
        MixedMoments = 2, // values of different moments (the damaged file's, the copy's), or some dropped
    };
    static constexpr const char* kRestoredKey = "hostkit.restored";
    // Beside a MixedMoments mark: the keys whose values are not the store's own of its
    // last moment (read from a damaged file's stray pages or from the last good copy,
    // or put back by the copy in place of an unfit one), one a line; kAnyKey when which
    // is not known. Its user removes it with the mark.
    static constexpr const char* kRestoredKeysKey = "hostkit.restored_keys";
    static constexpr const char* kAnyKey = "*";

    // The longest string value kept. The store's values are small; a larger one was
    // never written by it and would slow every read of its key.
    static constexpr size_t kLargestValue = 1u << 20;

    // File name of the standard database inside the documents (data) folder.
    static constexpr const char* kFileName = "UserDefaults.sqlite";

    // Beside the database: its last good copy, and the names a fresh file is made under
    // and a damaged one waits under while it is read.
    static constexpr const char* kLastGoodSuffix = ".lastgood";
    static constexpr const char* kFreshSuffix = ".new";
    static constexpr const char* kSalvagingSuffix = ".salvaging";

    // The standard defaults: <documents folder>/UserDefaults.sqlite, opened on first use.
    static KeyValueDefaults* standardDefaults();
    // Closes the standard defaults; the next standardDefaults opens them again (after
    // the data folder changed, and in tests).
    static void resetStandardDefaults();

    // Opens or creates the database at path. A damaged file, or one that is not a
    // database, is renamed aside (".broken-<date>-<time>") with a log line and a fresh one
    // holds what could be read of it; when no file can be written at all, the values
    // live in memory only (logged once, with the folder and the reason).
    explicit KeyValueDefaults(const std::string& path);
    ~KeyValueDefaults();
    KeyValueDefaults(const KeyValueDefaults&) = delete;
    KeyValueDefaults& operator=(const KeyValueDefaults&) = delete;

    const std::string& path() const { return _path; }
    // False when the values are kept in memory only.
    bool isPersistent() const { return _persistent; }
    // What the player must be told about the store, once: the first call returns it and
    // later calls an empty notice.
    Notice takeNotice();

    std::optional<Value> objectForKey(const std::string& key) const;
    // Reads with conversion between kinds: a string is true when it starts with
    // "y", "t" (any case) or a non-zero number, its integer is its leading decimal
    // number (clamped), and numbers read as strings are their decimal text.
    bool boolForKey(const std::string& key, bool fallback) const;
    int32_t integerForKey(const std::string& key, int32_t fallback) const;
    std::string stringForKey(const std::string& key, const std::string& fallback) const;

    // Each returns once the value is committed; false (and a log line naming the key)
    // when it could not be stored.
    bool setBool(const std::string& key, bool value);
    bool setInteger(const std::string& key, int32_t value);
    bool setString(const std::string& key, const std::string& value);
    bool removeObjectForKey(const std::string& key);

    // Writes the journal back into the database file. Values are already durable
    // without it.
    void synchronize();
    // Makes the last good copy now (outside any batch), for a user whose values an older
    // copy must no longer bring back; false when none was made (logged).
    bool keepCopyNow();

    // The writes between beginBatch and its endBatch are committed together at the
    // outermost endBatch: a process ending in between keeps none of them. Batches nest.
    // A batch is whole or nothing: once one of its writes fails (or SQLite rolls its
    // transaction back on its own, as on a full disk) the batch is rolled back, logged,
    // and every later write of it is refused. endBatch is false when the batch's writes
    // are not stored (an inner one: when they will not be).
    void beginBatch();
    bool endBatch();

private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    enum StatementKind { kSelect = 0, kStore = 1, kRemove = 2, kStatementKinds = 3 };

    using Rows = std::map<std::string, Value>; // by key

    void closeDatabase();
    bool openFile(Rows& kept);
    bool openExisting(Rows& kept, bool keepCopy);
    bool restoreLost(Rows& kept);
    void keepOrphanJournalAside();
    int openDatabase(const std::string& path, bool& sound);
    bool ownSchema(const std::string& path);
    void dropUnfitValues();
    bool removeUnfit(const Rows& refill, const std::map<std::string, std::string>& unfit);
    void markRestored(Restored how, Rows& kept) const;
    // Adds keys to the list of kept's values of another moment (kRestoredKeysKey); call
    // before markRestored, as a MixedMoments mark kept holds without a list says every
    // value may be of another moment.
    static void markOtherMoments(const std::vector<std::string>& keys, Rows& kept);
    bool recover(Rows& kept, bool read);
    void salvageOrRestore(bool read, const std::string& file, Rows& kept);
    bool resumeRecovery(Rows& kept);
    void salvage(const std::string& file, Rows& kept);
    void addLastGoodCopy(Rows& kept);
    size_t addFromCopy(Rows copy, std::time_t made, Rows& kept);
    bool replaceWith(const Rows& kept);
    bool openFresh(size_t keptValues);
    bool createStore(const Rows& rows);
    void keepAside();
    bool copyIn(const Rows& rows);
    bool copyRows(const Rows& rows);
    bool prepareSchema();
    void openInMemory(const Rows& rows);
    Rows readOnlyCopy();
    void logUnsaved() const;
    bool store(const std::string& key, Kind kind, int64_t number, const std::string* text);
    void logFailure(const char* what, const std::string& key) const;
    // Called with _mutex held. False when a batch is open and may take no more writes
    // (the key is logged as refused).
    bool batchTakes(const std::string& key);
    void failBatch(const char* why);
    // The statement of that kind, prepared on first use and kept (reset) for the next;
    // null without a database. Called with _mutex held.
    sqlite3_stmt* statement(StatementKind kind) const;

    std::string _path;
    Database _db;
    // Declared after the database so they are finalised before it closes.
    mutable Statement _statements[kStatementKinds];
    bool _persistent = false;
    Notice _notice;
    // What the rows kept for a fresh file are (set while they are gathered).
    Restored _restored = Restored::None;
    mutable std::mutex _mutex;
    // Open batches (beginBatch without its endBatch) and whether the open one failed;
    // guarded by _mutex.
    int _batchDepth = 0;
    bool _batchFailed = false;
};

} // namespace hostkit
