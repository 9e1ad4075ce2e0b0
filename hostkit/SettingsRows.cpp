#include "hostkit/SettingsRows.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <set>

#include "hostkit/HostLog.h"
#include "hostkit/SqliteHandles.h"
#include "hostkit/SettingsFiles.h"
#include "hostkit/SettingsPages.h"
#include "hostkit/SettingsSchema.h"

namespace hostkit {

namespace {

constexpr int kBusyTimeoutMs = 2000;
// A damaged file larger than this is not read page by page: a settings file holds a
// few pages, and the search of a file of this size costs a start well under two
// seconds and its size in memory.
constexpr size_t kLargestSalvagedFile = 16u << 20;

using Rows = SettingsRows::Rows;

} // namespace

bool SettingsRows::isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

int SettingsRows::check(sqlite3* db, const std::string& path, bool& sound)
{
    sound = false;
    const OwnStatement check = prepared(db, "PRAGMA quick_check(1)");
    if (!check) {
        return sqlite3_extended_errcode(db);
    }
    if (sqlite3_step(check.get()) != SQLITE_ROW) {
        return sqlite3_extended_errcode(db);
    }
    const unsigned char* first = sqlite3_column_text(check.get(), 0);
    std::string finding = first != nullptr ? reinterpret_cast<const char*>(first) : "";
    sound = finding == "ok";
    if (!sound) {
        for (char& c : finding) {
            c = c == '\n' ? ' ' : c;
        }
        hostkit::log("hostkit: the settings database %s is damaged: %s", path.c_str(), finding.c_str());
    }
    return SQLITE_OK;
}

bool SettingsRows::readValue(sqlite3_stmt* statement, int column, const std::string& key, const std::string& path,
    KeyValueDefaults::Value& value)
{
    const int kind = sqlite3_column_int(statement, column);
    if (kind < static_cast<int>(KeyValueDefaults::Kind::Boolean)
        || kind > static_cast<int>(KeyValueDefaults::Kind::String)) {
        hostkit::log("hostkit: the setting \"%s\" in %s has the unknown kind %d; it is ignored", key.c_str(),
            path.c_str(), kind);
        return false;
    }
    value.kind = static_cast<KeyValueDefaults::Kind>(kind);
    const int type = sqlite3_column_type(statement, column + 1);
    const bool isString = value.kind == KeyValueDefaults::Kind::String;
    if (type != (isString ? SQLITE_TEXT : SQLITE_INTEGER)) {
        hostkit::log("hostkit: the setting \"%s\" in %s holds a value of SQLite type %d as kind %d, which the store "
                     "never writes; it is ignored",
            key.c_str(), path.c_str(), type, kind);
        return false;
    }
    if (isString && static_cast<size_t>(sqlite3_column_bytes(statement, column + 1)) > KeyValueDefaults::kLargestValue) {
        hostkit::log("hostkit: the setting \"%s\" in %s is a string of %d bytes, past the %zu the store keeps; it is "
                     "ignored",
            key.c_str(), path.c_str(), sqlite3_column_bytes(statement, column + 1), KeyValueDefaults::kLargestValue);
        return false;
    }
    if (isString) {
        const unsigned char* text = sqlite3_column_text(statement, column + 1);
        const int bytes = sqlite3_column_bytes(statement, column + 1);
        if (text != nullptr) {
            value.text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
        }
    } else {
        value.number = sqlite3_column_int64(statement, column + 1);
    }
    return true;
}

namespace {

// Adds the rows the query reads to rows; true when it read up to its end.
bool scanRows(sqlite3* db, const char* sql, const std::string& path, Rows& rows)
{
    const OwnStatement scan = prepared(db, sql);
    if (!scan) {
        return false;
    }
    for (;;) {
        const int step = sqlite3_step(scan.get());
        if (step == SQLITE_DONE) {
            return true;
        }
        if (step != SQLITE_ROW) {
            return false;
        }
        const unsigned char* keyText = sqlite3_column_text(scan.get(), 0);
        if (keyText == nullptr) {
            continue;
        }
        const std::string key(reinterpret_cast<const char*>(keyText),
            static_cast<size_t>(sqlite3_column_bytes(scan.get(), 0)));
        KeyValueDefaults::Value value;
        if (SettingsRows::readValue(scan.get(), 1, key, path, value)) {
            rows.emplace(key, std::move(value));
        }
    }
}

// The whole file, when it is a regular file of at most limit bytes.
bool readWholeFile(const std::string& path, size_t limit, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= limit;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, &bytes[done], bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
    }
    close(fd);
    return ok;
}
// The path as the file part of an SQLite URI: every byte but the unreserved ones and
// "/" percent-encoded.
std::string uriPath(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0x0f];
        }
    }
    return uri;
}

} // namespace

bool SettingsRows::addReadable(sqlite3* db, const std::string& path, Rows& rows)
{
    if (scanRows(db, "SELECT key, kind, value FROM defaults ORDER BY key", path, rows)) {
        return true;
    }
    scanRows(db, "SELECT key, kind, value FROM defaults ORDER BY key DESC", path, rows);
    return false;
}

namespace {

KeyValueDefaults::Value valueOf(SettingsPages::Value&& found)
{
    KeyValueDefaults::Value value;
    value.kind = static_cast<KeyValueDefaults::Kind>(found.kind);
    value.number = found.number;
    value.text = std::move(found.text);
    return value;
}

bool sameValue(const KeyValueDefaults::Value& value, const SettingsPages::Value& found)
{
    return static_cast<int64_t>(value.kind) == found.kind
        && (found.isText ? value.text == found.text : value.number == found.number);
}

// Of a key's records that no tree orders, the one whose value the last good copy holds;
// the most trusted when the copy holds none of them.
SettingsPages::Value& decided(SettingsPages::Row& row, const KeyValueDefaults::Value* copied, bool& byCopy)
{
    byCopy = false;
    if (copied == nullptr || sameValue(*copied, row)) {
        return row;
    }
    for (SettingsPages::Value& rival : row.rivals) {
        if (sameValue(*copied, rival)) {
            byCopy = true;
            return rival;
        }
    }
    return row;
}

} // namespace

size_t SettingsRows::addFromPages(const std::string& path, const Rows& copy, Rows& rows)
{
    std::string bytes;
    if (!readWholeFile(path, kLargestSalvagedFile, bytes)) {
        hostkit::log("hostkit: the pages of the settings database %s cannot be read", path.c_str());
        return 0;
    }
    SettingsPages::Work work;
    std::set<std::string> dropped;
    SettingsPages::Rows found = SettingsPages::rows(bytes, &work, &dropped);
    size_t erased = 0;
    bytes = std::string();
    // SQLite follows an overflow chain wherever it leads: a value it read over a chain
    // shared with another record may be pieced together from both, unless the tree's
    // own record of the key was found whole.
    for (const std::string& key : dropped) {
        const auto live = found.find(key);
        if ((live == found.end() || live->second.standing != SettingsPages::Standing::Live) && rows.erase(key) > 0) {
            ++erased;
            hostkit::log("hostkit: the setting \"%s\" read from %s is dropped: its overflow chain is shared with "
                         "another record or ends early",
                key.c_str(), path.c_str());
        }
    }
    size_t added = 0;
    size_t contested = 0;
    size_t byCopy = 0;
    size_t older = 0;
    for (auto& row : found) {
        // What SQLite read through the table's tree stands.
        if (rows.count(row.first) != 0) {
            continue;
        }
        const auto copied = copy.find(row.first);
        // Found only where old records lie (a free page, a page's unused space): the
        // player had it before the copy was made, so the copy's value is newer.
        if (row.second.standing == SettingsPages::Standing::Stale && copied != copy.end()) {
            ++older;
            continue;
        }
        bool chosenByCopy = false;
        SettingsPages::Value& chosen =
            decided(row.second, copied != copy.end() ? &copied->second : nullptr, chosenByCopy);
        contested += row.second.rivals.empty() ? 0 : 1;
        byCopy += chosenByCopy ? 1 : 0;
        rows.emplace(row.first, valueOf(std::move(chosen)));
        ++added;
    }
    hostkit::log("hostkit: %zu more values were read from the pages of %s (%zu pages of %zu bytes searched)", added,
        path.c_str(), work.pagesSearched, work.pageSize);
    if (older > 0) {
        hostkit::log("hostkit: %zu keys of %s were found only in old records; the last good copy's values stand",
            older, path.c_str());
    }
    if (contested > 0) {
        hostkit::log("hostkit: %zu keys of %s have records of different values that no tree orders; the last good "
                     "copy chose %zu of them, the place of the records the others",
            contested, path.c_str(), byCopy);
    }
    if (work.chainsDropped > 0) {
        hostkit::log("hostkit: %zu records of %s were dropped: their overflow chains end early, run on or are shared "
                     "with another record",
            work.chainsDropped, path.c_str());
    }
    if (work.capped) {
        hostkit::log("hostkit: the search of the pages of %s stopped at %zu records", path.c_str(),
            SettingsPages::kMostRecords);
    }
    return added + erased;
}

int SettingsRows::readFile(const std::string& path, Rows& rows, bool& sound, bool& complete)
{
    // Read as a file that nothing changes, which needs no lock file beside it; a journal
    // that holds commits needs the shared lock file: then the file is read as a
    // database, and as it stands when even that is refused.
    const bool commitsBeside = SettingsFiles::hasCommits(path + "-wal");
    int code = readOnly(path, !commitsBeside, rows, sound, complete);
    if (commitsBeside && code != SQLITE_OK && !isDamage(code)) {
        hostkit::log(
            "hostkit: the journal of the settings database %s cannot be read (%s); the file is read without it",
            path.c_str(), sqlite3_errstr(code));
        rows.clear();
        code = readOnly(path, true, rows, sound, complete);
    }
    return code;
}

int SettingsRows::readOnly(const std::string& path, bool immutable, Rows& rows, bool& sound, bool& complete)
{
    sound = false;
    complete = false;
    sqlite3* raw = nullptr;
    const std::string name = immutable ? "file:" + uriPath(path) + "?immutable=1" : path;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | (immutable ? SQLITE_OPEN_URI : 0);
    const int opened = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    const OpenDatabase db(raw, &sqlite3_close);
    if (opened != SQLITE_OK) {
        return opened;
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    const int checked = check(raw, path, sound);
    if (checked != SQLITE_OK && !isDamage(checked)) {
        return checked;
    }
    if (SettingsSchema::check(raw, path) == SettingsSchema::Fit::Unreadable) {
        return checked;
    }
    complete = addReadable(raw, path, rows);
    return checked;
}

} // namespace hostkit
