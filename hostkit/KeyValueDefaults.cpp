#include "hostkit/KeyValueDefaults.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <set>
#include <ctime>

#include "hostkit/Folders.h"
#include "hostkit/HostLog.h"
#include "hostkit/LastGoodCopy.h"
#include "hostkit/SettingsFiles.h"
#include "hostkit/SettingsRows.h"
#include "hostkit/SettingsSchema.h"

namespace hostkit {

namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;

const std::string& schemaSql()
{
    static const std::string sql = std::string("PRAGMA journal_mode=WAL;"
                                               "PRAGMA synchronous=FULL;")
        + SettingsSchema::createStatement() + "SELECT count(*) FROM defaults;";
    return sql;
}

const char* const kStatementSql[] = {
    "SELECT kind, value FROM defaults WHERE key = ?1",
    // A value stored again unchanged writes nothing: no commit, no wait for the disk.
    "INSERT INTO defaults (key, kind, value) VALUES (?1, ?2, ?3) ON CONFLICT (key) DO UPDATE"
    " SET kind = excluded.kind, value = excluded.value"
    " WHERE kind IS NOT excluded.kind OR value IS NOT excluded.value",
    "DELETE FROM defaults WHERE key = ?1",
};

// Leaves a kept statement ready for its next use, whatever path the caller took.
class StatementReset {
public:
    explicit StatementReset(sqlite3_stmt* statement)
        : _statement(statement)
    {
    }
    ~StatementReset()
    {
        if (_statement != nullptr) {
            sqlite3_reset(_statement);
            sqlite3_clear_bindings(_statement);
        }
    }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* _statement;
};

bool bindKey(sqlite3_stmt* statement, const std::string& key)
{
    return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// The store statement's key, kind and value: the text when there is one, else the number.
bool bindStored(sqlite3_stmt* insert, const std::string& key, KeyValueDefaults::Kind kind, int64_t number,
    const std::string* text)
{
    if (!bindKey(insert, key) || sqlite3_bind_int(insert, 2, static_cast<int>(kind)) != SQLITE_OK) {
        return false;
    }
    const int bound = text != nullptr
        ? sqlite3_bind_text(insert, 3, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT)
        : sqlite3_bind_int64(insert, 3, number);
    return bound == SQLITE_OK;
}

using Rows = SettingsRows::Rows;
using Unsaved = KeyValueDefaults::Unsaved;

int32_t clampToInt32(int64_t value)
{
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// The leading decimal number of the text (after blanks and a sign), clamped; 0 when none.
int32_t leadingInteger(const std::string& text)
{
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return clampToInt32(value);
}

// True when the text (after blanks, a sign and zeros) starts with Y, T or a digit 1-9.
bool leadingTruth(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::unique_ptr<KeyValueDefaults>& standardSlot()
{
    static std::unique_ptr<KeyValueDefaults> defaults;
    return defaults;
}

std::mutex& standardMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void KeyValueDefaults::DatabaseCloser::operator()(sqlite3* db) const
{
    sqlite3_close(db);
}

void KeyValueDefaults::StatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

sqlite3_stmt* KeyValueDefaults::statement(StatementKind kind) const
{
    Statement& slot = _statements[kind];
    if (!slot && _db) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(_db.get(), kStatementSql[kind], -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr)
            == SQLITE_OK) {
            slot.reset(prepared);
        } else {
            sqlite3_finalize(prepared);
        }
    }
    return slot.get();
}

KeyValueDefaults* KeyValueDefaults::standardDefaults()
{
    std::lock_guard<std::mutex> lock(standardMutex());
    std::unique_ptr<KeyValueDefaults>& slot = standardSlot();
    if (!slot) {
        slot = std::make_unique<KeyValueDefaults>(Folders::documentsPath() + kFileName);
    }
    return slot.get();
}

void KeyValueDefaults::resetStandardDefaults()
{
    std::lock_guard<std::mutex> lock(standardMutex());
    standardSlot().reset();
}

KeyValueDefaults::KeyValueDefaults(const std::string& path)
    : _path(SettingsFiles::resolvedPath(path))
{
    Rows kept;
    if (openFile(kept)) {
        _persistent = true;
        return;
    }
    if (_notice.unsaved == Unsaved::None) {
        _notice.unsaved = Unsaved::CannotOpen;
    }
    logUnsaved();
    openInMemory(kept);
}

KeyValueDefaults::~KeyValueDefaults()
{
    synchronize();
}

void KeyValueDefaults::closeDatabase()
{
    for (Statement& statement : _statements) {
        statement.reset();
    }
    _db.reset();
}

// True with the file open and sound. Otherwise kept holds what could be read of it.
bool KeyValueDefaults::openFile(Rows& kept)
{
    if (SettingsFiles::exists(_path + kSalvagingSuffix)) {
        return resumeRecovery(kept);
    }
    // SQLite takes a file of zero bytes for an empty database; the store never leaves
    // one (a fresh file takes the store's name only when whole), so one is damage. A
    // journal beside it holds only the pages changed since its last checkpoint, never
    // the whole store: it is kept aside with it.
    if (SettingsFiles::isEmptyFile(_path)) {
        hostkit::log("hostkit: the settings database %s is empty (zero bytes)%s", _path.c_str(),
            SettingsFiles::hasCommits(_path + "-wal") ? "; its journal alone is not the store and is not read" : "");
        return recover(kept, false);
    }
    if (!SettingsFiles::exists(_path)) {
        // With a last good copy beside it the store was there once: it was lost (a power
        // cut, a cleaner, a sync tool), which is damage. Without one this is a new player.
        if (LastGoodCopy::exists(_path)) {
            return restoreLost(kept);
        }
        keepOrphanJournalAside();
        if (!createStore(Rows())) {
            kept = readOnlyCopy();
            return false;
        }
        return openExisting(kept, false);
    }
    return openExisting(kept, true);
}

// The store is gone but its last good copy is there: a fresh file starts from the copy
// and the player is told. A journal left without its database is kept aside.
bool KeyValueDefaults::restoreLost(Rows& kept)
{
    hostkit::log("hostkit: the settings database %s is missing; it starts from its last good copy", _path.c_str());
    keepOrphanJournalAside();
    addLastGoodCopy(kept);
    _notice.damage = Damage::NothingRead;
    if (!createStore(kept)) {
        return false;
    }
    return openFresh(kept.size());
}

// A journal without its database would be laid over the fresh file made in its place.
void KeyValueDefaults::keepOrphanJournalAside()
{
    const std::string journal = _path + "-wal";
    std::remove((_path + "-shm").c_str());
    if (!SettingsFiles::exists(journal)) {
        return;
    }
    const std::string aside = SettingsFiles::asideName(_path);
    if (aside.empty() || std::rename(journal.c_str(), (aside + "-wal").c_str()) != 0) {
        hostkit::log("hostkit: cannot keep the journal %s aside: %s", journal.c_str(),
            aside.empty() ? "no free name" : std::strerror(errno));
        return;
    }
    hostkit::log("hostkit: the journal %s of the missing settings database was moved to %s-wal", journal.c_str(),
        aside.c_str());
}

// keepCopy: whether this start may refresh the last good copy (never from a store it
// made itself).
bool KeyValueDefaults::openExisting(Rows& kept, bool keepCopy)
{
    const Unsaved prepared = SettingsFiles::prepare(_path);
    if (prepared != Unsaved::None) {
        _notice.unsaved = prepared;
        if (prepared != Unsaved::NotAFile && prepared != Unsaved::SymbolicLink) {
            kept = readOnlyCopy();
        }
        return false;
    }
    bool sound = false;
    const int code = openDatabase(_path, sound);
    if (code == SQLITE_OK && sound) {
        if (keepCopy) {
            LastGoodCopy::keep(_db.get(), _path);
        }
        return true;
    }
    closeDatabase();
    if (code != SQLITE_OK && !SettingsRows::isDamage(code)) {
        _notice.unsaved = SettingsFiles::unsavedAfterSqliteFailure(_path);
        kept = readOnlyCopy();
        return false;
    }
    return recover(kept, true);
}

// Opens the database at path as the store's and checks it: SQLITE_OK with sound set, or
// the error (logged).
int KeyValueDefaults::openDatabase(const std::string& path, bool& sound)
{
    sound = false;
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &db, kOpenFlags, nullptr);
    _db.reset(db);
    if (opened == SQLITE_OK && !ownSchema(path)) {
        // Not sound: it is kept aside as a damaged store is, before its own objects
        // change or refuse a write.
        return SQLITE_OK;
    }
    if (opened == SQLITE_OK && prepareSchema()) {
        const int checked = SettingsRows::check(_db.get(), path, sound);
        if (checked == SQLITE_OK && sound) {
            dropUnfitValues();
        }
        return checked;
    }
    const int code = _db ? sqlite3_extended_errcode(_db.get()) : opened;
    hostkit::log("hostkit: cannot use the settings database %s: %s", path.c_str(), sqlite3_errstr(code));
    return code;
}

// Checked before the store writes anything to the file (its table, its journal mode).
bool KeyValueDefaults::ownSchema(const std::string& path)
{
    sqlite3_busy_timeout(_db.get(), kBusyTimeoutMs);
    if (SettingsSchema::check(_db.get(), path) == SettingsSchema::Fit::Own) {
        return true;
    }
    _notice.foreignSchema = true;
    return false;
}

// A value the store never writes (a kind it has no storage for, a string past
// kLargestValue) is dropped at open, so no start reads it again; the last good copy's
// value of its key takes its place when it has one. Either way the values are no longer
// one moment's.
void KeyValueDefaults::dropUnfitValues()
{
    const char* const sql = "SELECT key, kind, typeof(value), length(CAST(value AS BLOB)) FROM defaults"
                            " WHERE NOT ((kind IN (0, 1) AND typeof(value) = 'integer')"
                            " OR (kind = 2 AND typeof(value) = 'text' AND length(CAST(value AS BLOB)) <= ?1))";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(_db.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        hostkit::log("hostkit: the values of %s cannot be checked: %s", _path.c_str(), sqlite3_errmsg(_db.get()));
        return;
    }
    const Statement scan(raw);
    sqlite3_bind_int64(raw, 1, static_cast<sqlite3_int64>(kLargestValue));
    std::map<std::string, std::string> unfit;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(raw, 0);
        const unsigned char* type = sqlite3_column_text(raw, 2);
        if (key == nullptr) {
            continue;
        }
        unfit[reinterpret_cast<const char*>(key)] = std::string(type != nullptr ? reinterpret_cast<const char*>(type) : "")
            + " of " + std::to_string(sqlite3_column_int64(raw, 3)) + " bytes as kind "
            + std::to_string(sqlite3_column_int(raw, 1));
    }
    if (unfit.empty()) {
        return;
    }
    Rows copy;
    std::time_t made = 0;
    LastGoodCopy::read(_path, copy, made);
    if (!removeUnfit(copy, unfit)) {
        hostkit::log("hostkit: the unfit values of %s cannot be dropped: %s", _path.c_str(), sqlite3_errmsg(_db.get()));
        return;
    }
    // The pages they took would still be read by every check and copied into every copy.
    if (sqlite3_exec(_db.get(), "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK) {
        hostkit::log("hostkit: %s cannot be compacted: %s", _path.c_str(), sqlite3_errmsg(_db.get()));
    }
}

// Removes the unfit keys, puts the copy's value of each in its place where it holds
// one, and marks the values as of mixed moments, in one transaction.
bool KeyValueDefaults::removeUnfit(const Rows& refill, const std::map<std::string, std::string>& unfit)
{
    if (sqlite3_exec(_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    Rows marked;
    for (const char* key : {kRestoredKey, kRestoredKeysKey}) {
        if (std::optional<Value> held = objectForKey(key)) {
            marked[key] = std::move(*held);
        }
    }
    std::vector<std::string> keys;
    for (const auto& entry : unfit) {
        keys.push_back(entry.first);
    }
    markOtherMoments(keys, marked);
    markRestored(Restored::MixedMoments, marked);
    bool ok = copyRows(marked);
    for (auto entry = unfit.begin(); ok && entry != unfit.end(); ++entry) {
        const auto copied = refill.find(entry->first);
        hostkit::log("hostkit: the setting \"%s\" in %s is dropped: a %s, which the store never writes; %s",
            entry->first.c_str(), _path.c_str(), entry->second.c_str(),
            copied != refill.end() ? "the last good copy's value takes its place" : "the key is left unset");
        sqlite3_stmt* const remove = statement(kRemove);
        const StatementReset reset(remove);
        ok = remove != nullptr && bindKey(remove, entry->first) && sqlite3_step(remove) == SQLITE_DONE;
        if (ok && copied != refill.end()) {
            ok = copyRows(Rows{*copied});
        }
    }
    if (ok && sqlite3_exec(_db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    sqlite3_exec(_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void KeyValueDefaults::markRestored(Restored how, Rows& kept) const
{
    if (how == Restored::None) {
        return;
    }
    Value& mark = kept[kRestoredKey];
    const bool held = mark.kind == Kind::Integer && mark.number > static_cast<int64_t>(how);
    mark.kind = Kind::Integer;
    mark.text.clear();
    mark.number = held ? mark.number : static_cast<int64_t>(how);
}

void KeyValueDefaults::markOtherMoments(const std::vector<std::string>& keys, Rows& kept)
{
    const auto mark = kept.find(kRestoredKey);
    const bool mixedBefore = mark != kept.end() && mark->second.kind == Kind::Integer
        && mark->second.number == static_cast<int64_t>(Restored::MixedMoments);
    Value& list = kept[kRestoredKeysKey];
    const bool listed = list.kind == Kind::String && !list.text.empty();
    if (list.kind != Kind::String || (mixedBefore && !listed) || list.text == kAnyKey) {
        list.kind = Kind::String;
        list.number = 0;
        list.text = kAnyKey;
        return;
    }
    std::set<std::string> all;
    std::istringstream lines(list.text);
    for (std::string line; std::getline(lines, line);) {
        all.insert(line);
    }
    for (const std::string& key : keys) {
        // A key holding a line break cannot be listed: which is not known then.
        if (key.find('\n') != std::string::npos) {
            list.text = kAnyKey;
            return;
        }
        if (key.compare(0, 8, "hostkit.") != 0) {
            all.insert(key);
        }
    }
    list.text.clear();
    for (const std::string& key : all) {
        list.text += (list.text.empty() ? "" : "\n") + key;
    }
    // A list the size of the store's values says no more than that any may be.
    if (list.text.size() > kLargestValue / 16) {
        list.text = kAnyKey;
    }
}

// The damaged file is moved aside before anything is read from it, so a reading that
// fails (or is killed) is not tried again at the next start; a fresh file then holds
// what could be read (with read false, as of an empty file, only the last good copy: a
// reading would have SQLite change or remove the journal beside it).
bool KeyValueDefaults::recover(Rows& kept, bool read)
{
    const std::string salvaging = _path + kSalvagingSuffix;
    if (!SettingsFiles::moveDatabase(_path, salvaging)) {
        const int error = errno;
        hostkit::log("hostkit: cannot move the damaged settings database %s aside: %s", _path.c_str(),
            std::strerror(error));
        _notice.unsaved =
            error == EACCES || error == EPERM || error == EROFS ? Unsaved::FolderNotWritable : Unsaved::CannotOpen;
        salvageOrRestore(read, _path, kept);
        return false;
    }
    hostkit::log("hostkit: the damaged settings database %s waits as %s while its values are read", _path.c_str(),
        salvaging.c_str());
    salvageOrRestore(read, salvaging, kept);
    if (replaceWith(kept)) {
        return true;
    }
    // The reading went well but nothing could be written: the damaged file goes back,
    // for a start that can write to read it again.
    if (!SettingsFiles::exists(_path) && !SettingsFiles::moveDatabase(salvaging, _path)) {
        hostkit::log("hostkit: cannot move the damaged settings database %s back: %s", salvaging.c_str(),
            std::strerror(errno));
    }
    return false;
}

void KeyValueDefaults::salvageOrRestore(bool read, const std::string& file, Rows& kept)
{
    if (read) {
        salvage(file, kept);
        return;
    }
    addLastGoodCopy(kept);
    _notice.damage = Damage::NothingRead;
}

// A damaged file still waiting where recover put it: the start that moved it ended
// before it was kept aside. Its values are not read again (the reading may be what
// ended that start); the store starts from the last good copy.
bool KeyValueDefaults::resumeRecovery(Rows& kept)
{
    const std::string salvaging = _path + kSalvagingSuffix;
    if (SettingsFiles::exists(_path)) {
        // The fresh file was made: only the keeping aside is left to do. It holds what a
        // salvage gave, not a store found sound: no copy is made of it at this start.
        keepAside();
        return openExisting(kept, false);
    }
    hostkit::log("hostkit: an earlier start ended while it read the damaged settings database %s; "
                 "it is not read again",
        salvaging.c_str());
    addLastGoodCopy(kept);
    _notice.damage = Damage::NothingRead;
    return replaceWith(kept);
}

// What can be read of the damaged file: every row SQLite still reads, then the records
// its pages still hold for the other keys, then the last good copy's values for the keys
// the file holds no whole record of. A record read whole from the file never loses to
// the copy, unless it is only an old one (a free page's); the copy only chooses among
// records of one key that no tree orders.
void KeyValueDefaults::salvage(const std::string& file, Rows& kept)
{
    bool sound = false;
    bool complete = false;
    const int code = SettingsRows::readFile(file, kept, sound, complete);
    if (code != SQLITE_OK && !SettingsRows::isDamage(code)) {
        hostkit::log("hostkit: SQLite cannot read the damaged settings database %s: %s", file.c_str(),
            sqlite3_errstr(code));
    }
    const size_t fromTree = kept.size();
    std::set<std::string> treeKeys;
    for (const auto& row : kept) {
        treeKeys.insert(row.first);
    }
    Rows copy;
    std::time_t made = 0;
    const bool copied = LastGoodCopy::read(_path, copy, made);
    // A file whose schema is foreign is not damaged: its pages hold no more of the
    // store's rows than SQLite read, but may hold other tables' records alike.
    const size_t fromPages = _notice.foreignSchema ? 0 : SettingsRows::addFromPages(file, copy, kept);
    _notice.damage = kept.empty() ? Damage::NothingRead : Damage::PartlyRead;
    const size_t fromCopy = copied ? addFromCopy(std::move(copy), made, kept) : 0;
    // Only rows read whole through the file's own tree, every one of them, are of one
    // moment; the copy's alone are of another.
    if (fromTree == 0 && fromPages == 0) {
        markRestored(fromCopy > 0 ? Restored::FromCopy : Restored::None, kept);
    } else if (!complete || fromPages > 0 || fromCopy > 0) {
        std::vector<std::string> other;
        for (const auto& row : kept) {
            if (treeKeys.count(row.first) == 0) {
                other.push_back(row.first);
            }
        }
        markOtherMoments(other, kept);
        markRestored(Restored::MixedMoments, kept);
    }
}

// Starts kept (empty) from the values of the last good copy: all of one moment.
void KeyValueDefaults::addLastGoodCopy(Rows& kept)
{
    Rows copy;
    std::time_t made = 0;
    if (LastGoodCopy::read(_path, copy, made) && addFromCopy(std::move(copy), made, kept) > 0) {
        markRestored(Restored::FromCopy, kept);
    }
}

// Adds the values of the copy that kept does not hold; answers how many.
size_t KeyValueDefaults::addFromCopy(Rows copy, std::time_t made, Rows& kept)
{
    size_t added = 0;
    for (auto& row : copy) {
        added += kept.emplace(row.first, std::move(row.second)).second ? 1 : 0;
    }
    hostkit::log("hostkit: %zu values came from the last good copy of %s", added, _path.c_str());
    if (added > 0) {
        _notice.copyTime = made;
    }
    return added;
}

// Puts a fresh file holding kept in the store's place, keeps the damaged file aside and
// opens the fresh one.
bool KeyValueDefaults::replaceWith(const Rows& kept)
{
    if (!createStore(kept)) {
        return false;
    }
    keepAside();
    return openFresh(kept.size());
}

// Opens the store just made from kept values; a failure says why nothing will be saved.
bool KeyValueDefaults::openFresh(size_t keptValues)
{
    hostkit::log("hostkit: the fresh settings database %s holds the %zu values kept", _path.c_str(), keptValues);
    bool sound = false;
    if (openDatabase(_path, sound) == SQLITE_OK && sound) {
        return true;
    }
    closeDatabase();
    _notice.unsaved = SettingsFiles::unsavedAfterSqliteFailure(_path);
    return false;
}

// Makes a database holding the rows under a temporary name and gives it the store's
// name once it is whole: the store's name never holds a half-made file. Nothing stays
// open.
bool KeyValueDefaults::createStore(const Rows& rows)
{
    const std::string fresh = _path + kFreshSuffix;
    SettingsFiles::removeDatabase(fresh);
    const Unsaved prepared = SettingsFiles::prepare(fresh);
    if (prepared != Unsaved::None) {
        _notice.unsaved = prepared;
        return false;
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(fresh.c_str(), &db, kOpenFlags, nullptr);
    _db.reset(db);
    bool ok = opened == SQLITE_OK && prepareSchema() && copyIn(rows);
    if (!ok) {
        hostkit::log("hostkit: cannot write the fresh settings database %s: %s", fresh.c_str(),
            _db ? sqlite3_errmsg(_db.get()) : sqlite3_errstr(opened));
    }
    // Closing folds the journal into the file; one left behind holds rows the file lacks.
    closeDatabase();
    ok = ok && !SettingsFiles::hasCommits(fresh + "-wal");
    if (ok && SettingsFiles::renameNoReplace(fresh, _path)) {
        return true;
    }
    const int error = errno;
    SettingsFiles::removeDatabase(fresh);
    if (ok && error == EEXIST) {
        // Another process made the store meanwhile: its file is the store.
        hostkit::log("hostkit: the settings database %s was made meanwhile by another process", _path.c_str());
        return true;
    }
    if (ok) {
        hostkit::log("hostkit: cannot name the fresh settings database %s: %s", _path.c_str(), std::strerror(error));
    }
    _notice.unsaved = SettingsFiles::unsavedAfterSqliteFailure(_path);
    return false;
}

// Keeps the damaged file that waited under the salvaging name aside under its dated
// name.
void KeyValueDefaults::keepAside()
{
    const std::string salvaging = _path + kSalvagingSuffix;
    const std::string aside = SettingsFiles::asideName(_path);
    if (aside.empty() || !SettingsFiles::moveDatabase(salvaging, aside)) {
        hostkit::log("hostkit: cannot keep the damaged settings database %s aside: %s", salvaging.c_str(),
            aside.empty() ? "no free name" : std::strerror(errno));
        return;
    }
    hostkit::log("hostkit: the settings database %s was damaged and was moved to %s", _path.c_str(), aside.c_str());
}

// Stores the rows in one transaction.
bool KeyValueDefaults::copyIn(const Rows& rows)
{
    if (rows.empty()) {
        return true;
    }
    if (sqlite3_exec(_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    if (copyRows(rows) && sqlite3_exec(_db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    sqlite3_exec(_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Stores the rows inside the open transaction.
bool KeyValueDefaults::copyRows(const Rows& rows)
{
    sqlite3_stmt* const insert = statement(kStore);
    bool ok = insert != nullptr;
    for (auto row = rows.begin(); ok && row != rows.end(); ++row) {
        const StatementReset reset(insert);
        const Value& value = row->second;
        ok =
            bindStored(insert, row->first, value.kind, value.number, value.kind == Kind::String ? &value.text : nullptr)
            && sqlite3_step(insert) == SQLITE_DONE;
    }
    return ok;
}

// The values of a file that cannot be written, read without changing anything.
KeyValueDefaults::Rows KeyValueDefaults::readOnlyCopy()
{
    struct stat info {};
    if (lstat(_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Rows();
    }
    Rows rows;
    bool sound = false;
    bool complete = false;
    const int code = SettingsRows::readFile(_path, rows, sound, complete);
    if (code != SQLITE_OK && !SettingsRows::isDamage(code)) {
        hostkit::log("hostkit: cannot read the settings database %s: %s", _path.c_str(), sqlite3_errstr(code));
        return Rows();
    }
    if (!sound) {
        rows.clear();
        salvage(_path, rows);
    }
    hostkit::log("hostkit: %zu values were read from the settings database %s", rows.size(), _path.c_str());
    return rows;
}

KeyValueDefaults::Notice KeyValueDefaults::takeNotice()
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Notice notice = _notice;
    _notice = Notice();
    return notice;
}

bool KeyValueDefaults::prepareSchema()
{
    sqlite3_busy_timeout(_db.get(), kBusyTimeoutMs);
    return sqlite3_exec(_db.get(), schemaSql().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void KeyValueDefaults::openInMemory(const Rows& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    _db.reset(db);
    if (!_db || sqlite3_exec(_db.get(), schemaSql().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK || !copyIn(rows)) {
        hostkit::log("hostkit: the settings cannot be kept even in memory");
        closeDatabase();
    }
}

void KeyValueDefaults::logUnsaved() const
{
    hostkit::log("hostkit: settings are kept in memory only and will not survive this run: %s (folder %s)",
        SettingsFiles::unsavedText(_notice.unsaved), SettingsFiles::folderOf(_path).c_str());
}

void KeyValueDefaults::logFailure(const char* what, const std::string& key) const
{
    hostkit::log("hostkit: cannot %s the setting \"%s\" in %s: %s", what, key.c_str(), _path.c_str(),
        _db ? sqlite3_errmsg(_db.get()) : "no database");
}

std::optional<KeyValueDefaults::Value> KeyValueDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    sqlite3_stmt* const select = statement(kSelect);
    const StatementReset reset(select);
    if (select == nullptr || !bindKey(select, key)) {
        logFailure("read", key);
        return std::nullopt;
    }
    const int step = sqlite3_step(select);
    if (step == SQLITE_DONE) {
        return std::nullopt;
    }
    if (step != SQLITE_ROW) {
        logFailure("read", key);
        return std::nullopt;
    }
    Value value;
    if (!SettingsRows::readValue(select, 0, key, _path, value)) {
        return std::nullopt;
    }
    return value;
}

bool KeyValueDefaults::boolForKey(const std::string& key, bool fallback) const
{
    const std::optional<Value> value = objectForKey(key);
    if (!value) {
        return fallback;
    }
    return value->kind == Kind::String ? leadingTruth(value->text) : value->number != 0;
}

int32_t KeyValueDefaults::integerForKey(const std::string& key, int32_t fallback) const
{
    const std::optional<Value> value = objectForKey(key);
    if (!value) {
        return fallback;
    }
    return value->kind == Kind::String ? leadingInteger(value->text) : clampToInt32(value->number);
}

std::string KeyValueDefaults::stringForKey(const std::string& key, const std::string& fallback) const
{
    const std::optional<Value> value = objectForKey(key);
    if (!value) {
        return fallback;
    }
    return value->kind == Kind::String ? value->text : std::to_string(value->number);
}

bool KeyValueDefaults::store(const std::string& key, Kind kind, int64_t number, const std::string* text)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!batchTakes(key)) {
        return false;
    }
    sqlite3_stmt* const insert = statement(kStore);
    const StatementReset reset(insert);
    const bool ok =
        insert != nullptr && bindStored(insert, key, kind, number, text) && sqlite3_step(insert) == SQLITE_DONE;
    if (!ok) {
        logFailure("store", key);
        failBatch("a write failed");
    }
    return ok;
}

bool KeyValueDefaults::setBool(const std::string& key, bool value)
{
    return store(key, Kind::Boolean, value ? 1 : 0, nullptr);
}

bool KeyValueDefaults::setInteger(const std::string& key, int32_t value)
{
    return store(key, Kind::Integer, value, nullptr);
}

bool KeyValueDefaults::setString(const std::string& key, const std::string& value)
{
    if (value.size() > kLargestValue) {
        hostkit::log("hostkit: the setting \"%s\" is not stored in %s: %zu bytes, past the %zu the store keeps",
            key.c_str(), _path.c_str(), value.size(), kLargestValue);
        const std::lock_guard<std::mutex> lock(_mutex);
        failBatch("a value was too long");
        return false;
    }
    return store(key, Kind::String, 0, &value);
}

bool KeyValueDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!batchTakes(key)) {
        return false;
    }
    sqlite3_stmt* const remove = statement(kRemove);
    const StatementReset reset(remove);
    const bool ok = remove != nullptr && bindKey(remove, key) && sqlite3_step(remove) == SQLITE_DONE;
    if (!ok) {
        logFailure("remove", key);
        failBatch("a write failed");
    }
    return ok;
}

void KeyValueDefaults::beginBatch()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_batchDepth++ > 0) {
        return;
    }
    _batchFailed = false;
    if (!_db || sqlite3_exec(_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Its writes committed one by one would not be whole: none is taken.
        failBatch("it cannot begin");
    }
}

bool KeyValueDefaults::batchTakes(const std::string& key)
{
    if (_batchDepth == 0) {
        return true;
    }
    if (!_batchFailed && sqlite3_get_autocommit(_db.get()) != 0) {
        // SQLite rolled the transaction back on its own (a full disk, an input/output
        // error): the writes before are gone, and this one would be committed alone.
        failBatch("SQLite rolled its transaction back");
    }
    if (_batchFailed) {
        hostkit::log("hostkit: the setting \"%s\" is not written to %s: its batch was dropped", key.c_str(),
            _path.c_str());
        return false;
    }
    return true;
}

void KeyValueDefaults::failBatch(const char* why)
{
    if (_batchDepth == 0 || _batchFailed) {
        return;
    }
    _batchFailed = true;
    const std::string error = _db ? sqlite3_errmsg(_db.get()) : "no database";
    if (_db && sqlite3_get_autocommit(_db.get()) == 0) {
        for (Statement& statement : _statements) {
            if (statement) {
                sqlite3_reset(statement.get());
            }
        }
        sqlite3_exec(_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    hostkit::log("hostkit: a batch of settings in %s is dropped whole, none of its writes is stored: %s (%s)",
        _path.c_str(), why, error.c_str());
}

bool KeyValueDefaults::endBatch()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_batchDepth == 0) {
        hostkit::log("hostkit: a settings batch ended that was never begun");
        return false;
    }
    if (_batchDepth > 1) {
        --_batchDepth;
        return !_batchFailed;
    }
    if (!_batchFailed && sqlite3_get_autocommit(_db.get()) != 0) {
        failBatch("SQLite rolled its transaction back");
    }
    if (!_batchFailed && sqlite3_exec(_db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        failBatch("it cannot be committed");
    }
    _batchDepth = 0;
    return !_batchFailed;
}

bool KeyValueDefaults::keepCopyNow()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_db || !_persistent || _batchDepth > 0) {
        hostkit::log("hostkit: no copy of the settings database %s is made now: %s", _path.c_str(),
            _batchDepth > 0 ? "a batch is open" : "it lives in memory only");
        return false;
    }
    return LastGoodCopy::keepNow(_db.get(), _path);
}

void KeyValueDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_db && _persistent) {
        sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

} // namespace hostkit
