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
#include <ctime>

#include "hostkit/Folders.h"
#include "hostkit/HostLog.h"
#include "hostkit/SettingsRows.h"

namespace hostkit {

namespace {

constexpr int kBusyTimeoutMs = 2000;
// Damaged files kept aside within one second, at most.
constexpr int kAsideNames = 100;

const char* const kSchema = "PRAGMA journal_mode=WAL;"
                            "PRAGMA synchronous=FULL;"
                            "CREATE TABLE IF NOT EXISTS defaults ("
                            " key TEXT PRIMARY KEY NOT NULL,"
                            " kind INTEGER NOT NULL,"
                            " value) WITHOUT ROWID;"
                            "SELECT count(*) FROM defaults;";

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

bool exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why a file at path cannot be opened, created or renamed for writing, from the error
// of the attempt.
Unsaved unsavedFor(int error, const std::string& path)
{
    switch (error) {
    case EISDIR:
    case ELOOP:
        return Unsaved::NotAFile;
    case EACCES:
    case EPERM:
        return exists(path) ? Unsaved::FileNotWritable : Unsaved::FolderNotWritable;
    case EROFS:
    case ENOENT:
    case ENOTDIR:
        return Unsaved::FolderNotWritable;
    default:
        return Unsaved::CannotOpen;
    }
}

// Why SQLite could not open or write a database that the process could open itself:
// it also writes a journal and a lock file beside it.
Unsaved unsavedAfterSqliteFailure(const std::string& path)
{
    if (faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK, AT_EACCESS) != 0) {
        return Unsaved::FolderNotWritable;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        if (exists(file) && faccessat(AT_FDCWD, file.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
            return Unsaved::FileNotWritable;
        }
    }
    return Unsaved::CannotOpen;
}

const char* unsavedText(Unsaved unsaved)
{
    switch (unsaved) {
    case Unsaved::FileNotWritable:
        return "the settings file may not be written";
    case Unsaved::FolderNotWritable:
        return "the folder takes no new file";
    case Unsaved::NotAFile:
        return "something that is not a file stands in the settings file's place";
    default:
        return "the settings file cannot be opened";
    }
}

// Narrows an open settings file to its owner; false when it is not a regular file.
bool restrictToOwner(int fd, const std::string& path)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        hostkit::log("hostkit: the settings file %s is not a regular file", path.c_str());
        return false;
    }
    if ((info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0) {
        hostkit::log("hostkit: cannot restrict the settings file %s to its owner: %s", path.c_str(),
            std::strerror(errno));
    }
    return true;
}

// Creates the database file with owner-only access, or narrows an existing one and the
// journal files beside it. SQLite gives journals it creates the database's mode, but
// one left behind by an earlier run keeps its own, and holds values. Unsaved::None when
// the file can be written.
Unsaved prepareFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        hostkit::log("hostkit: cannot open the settings database %s: %s", path.c_str(), std::strerror(error));
        return unsavedFor(error, path);
    }
    const bool ok = restrictToOwner(fd, path);
    close(fd);
    if (!ok) {
        return Unsaved::NotAFile;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string journal = path + suffix;
        const int journalFd = open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (journalFd < 0) {
            if (errno != ENOENT) {
                hostkit::log("hostkit: cannot check the settings file %s: %s", journal.c_str(), std::strerror(errno));
            }
            continue;
        }
        restrictToOwner(journalFd, journal);
        close(journalFd);
    }
    return Unsaved::None;
}

// A free name beside path with today's date and time; empty when none is free.
std::string asideName(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".broken-" + stamp;
    std::string name = base;
    for (int n = 2; exists(name); ++n) {
        if (n > kAsideNames) {
            return std::string();
        }
        name = base + "-" + std::to_string(n);
    }
    return name;
}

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
    : _path(path)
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
    const Unsaved prepared = prepareFile(_path);
    if (prepared != Unsaved::None) {
        _notice.unsaved = prepared;
        if (prepared != Unsaved::NotAFile) {
            kept = readOnlyCopy();
        }
        return false;
    }
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
    const int opened = sqlite3_open_v2(_path.c_str(), &db, flags, nullptr);
    _db.reset(db);
    int code = opened;
    bool sound = false;
    if (opened == SQLITE_OK && prepareSchema()) {
        code = SettingsRows::check(_db.get(), _path, sound);
        if (code == SQLITE_OK && sound) {
            return true;
        }
    } else {
        code = _db ? sqlite3_extended_errcode(_db.get()) : opened;
        hostkit::log("hostkit: cannot use the settings database %s: %s", _path.c_str(), sqlite3_errstr(code));
    }
    if (code != SQLITE_OK && !SettingsRows::isDamage(code)) {
        closeDatabase();
        _notice.unsaved = unsavedAfterSqliteFailure(_path);
        kept = readOnlyCopy();
        return false;
    }
    const bool complete = _db && SettingsRows::addReadable(_db.get(), _path, kept);
    // Closing writes the journal's last commits into the file, so the file kept aside
    // holds all there was, and its pages can be read.
    closeDatabase();
    if (!complete) {
        SettingsRows::addFromPages(_path, kept);
    }
    _notice.damage = kept.empty() ? Damage::NothingRead : Damage::PartlyRead;
    return replaceDamaged(kept);
}

// Moves the damaged file (and a journal still beside it) aside and starts a fresh one
// holding the rows kept.
bool KeyValueDefaults::replaceDamaged(const Rows& kept)
{
    const std::string aside = asideName(_path);
    if (aside.empty() || std::rename(_path.c_str(), aside.c_str()) != 0) {
        const int error = aside.empty() ? EEXIST : errno;
        hostkit::log("hostkit: cannot move the damaged settings database %s aside: %s", _path.c_str(),
            std::strerror(error));
        _notice.unsaved =
            error == EACCES || error == EPERM || error == EROFS ? Unsaved::FolderNotWritable : Unsaved::CannotOpen;
        return false;
    }
    _movedAside = true;
    const std::string journal = _path + "-wal";
    if (exists(journal) && std::rename(journal.c_str(), (aside + "-wal").c_str()) != 0) {
        hostkit::log("hostkit: cannot move the journal %s aside: %s", journal.c_str(), std::strerror(errno));
    }
    std::remove((_path + "-shm").c_str());
    hostkit::log("hostkit: the settings database %s was damaged and was moved to %s; %zu values could be read",
        _path.c_str(), aside.c_str(), kept.size());
    const Unsaved prepared = prepareFile(_path);
    if (prepared != Unsaved::None) {
        _notice.unsaved = prepared;
        return false;
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(_path.c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    _db.reset(db);
    if (opened == SQLITE_OK && prepareSchema() && copyIn(kept)) {
        return true;
    }
    hostkit::log("hostkit: cannot write the fresh settings database %s: %s", _path.c_str(),
        _db ? sqlite3_errmsg(_db.get()) : sqlite3_errstr(opened));
    closeDatabase();
    _notice.unsaved = unsavedAfterSqliteFailure(_path);
    return false;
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
    sqlite3_stmt* const insert = statement(kStore);
    bool ok = insert != nullptr;
    for (auto row = rows.begin(); ok && row != rows.end(); ++row) {
        const StatementReset reset(insert);
        const Value& value = row->second;
        ok =
            bindStored(insert, row->first, value.kind, value.number, value.kind == Kind::String ? &value.text : nullptr)
            && sqlite3_step(insert) == SQLITE_DONE;
    }
    if (ok && sqlite3_exec(_db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    sqlite3_exec(_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// The values of a file that cannot be written, read without changing anything: as a
// file nothing changes, which needs no lock file beside it. A journal that holds
// commits needs the shared lock file: then the file is read as a database, and as it
// stands when even that is refused (the journal's commits left out).
KeyValueDefaults::Rows KeyValueDefaults::readOnlyCopy()
{
    struct stat info {};
    if (lstat(_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Rows();
    }
    struct stat journal {};
    const bool commitsBeside = lstat((_path + "-wal").c_str(), &journal) == 0 && journal.st_size > 0;
    Rows rows;
    bool sound = false;
    bool complete = false;
    int code = SettingsRows::readOnly(_path, !commitsBeside, rows, sound, complete);
    if (commitsBeside && code != SQLITE_OK && !SettingsRows::isDamage(code)) {
        hostkit::log(
            "hostkit: the journal of the settings database %s cannot be read (%s); the file is read without it",
            _path.c_str(), sqlite3_errstr(code));
        rows.clear();
        code = SettingsRows::readOnly(_path, true, rows, sound, complete);
    }
    if (code != SQLITE_OK && !SettingsRows::isDamage(code)) {
        hostkit::log("hostkit: cannot read the settings database %s: %s", _path.c_str(), sqlite3_errstr(code));
        return Rows();
    }
    if (!complete) {
        SettingsRows::addFromPages(_path, rows);
    }
    if (!sound) {
        _notice.damage = rows.empty() ? Damage::NothingRead : Damage::PartlyRead;
    }
    hostkit::log("hostkit: %zu values were read from the settings database %s", rows.size(), _path.c_str());
    return rows;
}

bool KeyValueDefaults::takeMovedAside()
{
    const bool moved = _movedAside;
    _movedAside = false;
    return moved;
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
    return sqlite3_exec(_db.get(), kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void KeyValueDefaults::openInMemory(const Rows& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    _db.reset(db);
    if (!_db || sqlite3_exec(_db.get(), kSchema, nullptr, nullptr, nullptr) != SQLITE_OK || !copyIn(rows)) {
        hostkit::log("hostkit: the settings cannot be kept even in memory");
        closeDatabase();
    }
}

void KeyValueDefaults::logUnsaved() const
{
    hostkit::log("hostkit: settings are kept in memory only and will not survive this run: %s (folder %s)",
        unsavedText(_notice.unsaved), folderOf(_path).c_str());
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
    sqlite3_stmt* const insert = statement(kStore);
    const StatementReset reset(insert);
    const bool ok =
        insert != nullptr && bindStored(insert, key, kind, number, text) && sqlite3_step(insert) == SQLITE_DONE;
    if (!ok) {
        logFailure("store", key);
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
    if (value.size() > static_cast<size_t>(INT_MAX)) {
        logFailure("store (too long)", key);
        return false;
    }
    return store(key, Kind::String, 0, &value);
}

bool KeyValueDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    sqlite3_stmt* const remove = statement(kRemove);
    const StatementReset reset(remove);
    const bool ok = remove != nullptr && bindKey(remove, key) && sqlite3_step(remove) == SQLITE_DONE;
    if (!ok) {
        logFailure("remove", key);
    }
    return ok;
}

void KeyValueDefaults::beginBatch()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_batchDepth++ > 0 || !_db) {
        return;
    }
    if (sqlite3_exec(_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The writes are then committed one by one, as outside a batch.
        hostkit::log("hostkit: cannot begin a batch in the settings database %s: %s", _path.c_str(),
            sqlite3_errmsg(_db.get()));
    }
}

void KeyValueDefaults::endBatch()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_batchDepth == 0) {
        hostkit::log("hostkit: a settings batch ended that was never begun");
        return;
    }
    if (--_batchDepth > 0 || !_db || sqlite3_get_autocommit(_db.get()) != 0) {
        return;
    }
    if (sqlite3_exec(_db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        hostkit::log("hostkit: cannot commit a batch to the settings database %s: %s", _path.c_str(),
            sqlite3_errmsg(_db.get()));
        sqlite3_exec(_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void KeyValueDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_db && _persistent) {
        sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

} // namespace hostkit
