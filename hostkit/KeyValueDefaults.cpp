#include "hostkit/KeyValueDefaults.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "hostkit/Folders.h"
#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

constexpr int kBusyTimeoutMs = 2000;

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
// one left behind by an earlier run keeps its own, and holds values.
bool prepareFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        hostkit::log("hostkit: cannot open the settings database %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool ok = restrictToOwner(fd, path);
    close(fd);
    if (!ok) {
        return false;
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
    return true;
}

bool isBrokenDatabase(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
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
    if (openFile()) {
        _persistent = true;
        return;
    }
    openInMemory();
}

KeyValueDefaults::~KeyValueDefaults()
{
    synchronize();
}

bool KeyValueDefaults::openFile()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!prepareFile(_path)) {
            return false;
        }
        sqlite3* db = nullptr;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
        const int opened = sqlite3_open_v2(_path.c_str(), &db, flags, nullptr);
        _db.reset(db);
        if (opened == SQLITE_OK && prepareSchema()) {
            return true;
        }
        const int code = _db ? sqlite3_extended_errcode(_db.get()) : opened;
        hostkit::log("hostkit: cannot use the settings database %s: %s", _path.c_str(), sqlite3_errstr(code));
        _db.reset();
        if (!isBrokenDatabase(code) && !isBrokenDatabase(opened)) {
            return false;
        }
        // Keep the unreadable file for inspection and start a fresh one.
        const std::string aside = _path + ".broken";
        if (std::rename(_path.c_str(), aside.c_str()) != 0) {
            hostkit::log("hostkit: cannot move the broken settings database aside to %s: %s", aside.c_str(),
                std::strerror(errno));
            return false;
        }
        _movedAside = true;
        std::remove((_path + "-wal").c_str());
        std::remove((_path + "-shm").c_str());
        hostkit::log("hostkit: the settings database %s was unreadable and was moved to %s", _path.c_str(),
            aside.c_str());
    }
    return false;
}

bool KeyValueDefaults::takeMovedAside()
{
    const bool moved = _movedAside;
    _movedAside = false;
    return moved;
}

bool KeyValueDefaults::prepareSchema()
{
    sqlite3_busy_timeout(_db.get(), kBusyTimeoutMs);
    return sqlite3_exec(_db.get(), kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void KeyValueDefaults::openInMemory()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    _db.reset(db);
    if (!_db || sqlite3_exec(_db.get(), kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        _db.reset();
    }
    hostkit::log("hostkit: settings are kept in memory only and will not survive this run");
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
    const int kind = sqlite3_column_int(select, 0);
    if (kind < static_cast<int>(Kind::Boolean) || kind > static_cast<int>(Kind::String)) {
        hostkit::log("hostkit: the setting \"%s\" in %s has the unknown kind %d; it is ignored", key.c_str(),
            _path.c_str(), kind);
        return std::nullopt;
    }
    Value value;
    value.kind = static_cast<Kind>(kind);
    if (value.kind == Kind::String) {
        const unsigned char* text = sqlite3_column_text(select, 1);
        const int bytes = sqlite3_column_bytes(select, 1);
        if (text != nullptr) {
            value.text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
        }
    } else {
        value.number = sqlite3_column_int64(select, 1);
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
    bool ok =
        insert != nullptr && bindKey(insert, key) && sqlite3_bind_int(insert, 2, static_cast<int>(kind)) == SQLITE_OK;
    if (ok) {
        const int bound = text != nullptr
            ? sqlite3_bind_text(insert, 3, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT)
            : sqlite3_bind_int64(insert, 3, number);
        ok = bound == SQLITE_OK && sqlite3_step(insert) == SQLITE_DONE;
    }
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

void KeyValueDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_db && _persistent) {
        sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

} // namespace hostkit
