#pragma once

#include <map>
#include <string>

#include "hostkit/KeyValueDefaults.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hostkit {

// The rows of the settings table as they can still be read: through SQLite, around a
// damaged record, from the file's own pages past it, or from a file that may not be
// written, without changing anything of it.
class SettingsRows {
public:
    using Rows = std::map<std::string, KeyValueDefaults::Value>;

    SettingsRows() = delete;

    // An SQLite result that says the file is damaged or no database at all.
    static bool isDamage(int code);

    // SQLite's quick check of the open database. SQLITE_OK with sound false when it
    // names a problem (the first is logged); the error when the check could not run.
    static int check(sqlite3* db, const std::string& path, bool& sound);
    // The value in the statement's columns (kind, then value) of its current row; false
    // (logged) for a kind the store does not write, a value not stored as its kind is
    // (a blob, text as an integer) or a string past KeyValueDefaults::kLargestValue.
    static bool readValue(sqlite3_stmt* statement, int column, const std::string& key, const std::string& path,
        KeyValueDefaults::Value& value);
    // Adds every row SQLite still reads; true when the read in key order reached the
    // end. Such a read stops at the first damaged record: the rows after it are read
    // from the last key down, up to the damage.
    static bool addReadable(sqlite3* db, const std::string& path, Rows& rows);
    // Adds the rows that only the file's own pages still give (SettingsPages) for keys
    // rows does not hold (what SQLite read through the table's tree stands). Where the
    // pages hold records of different values for a key and no tree orders them, the one
    // whose value copy (the last good copy) holds is taken, else the most trusted. A key
    // found only in old records (free pages, unused space) is left to copy when it holds
    // a value for it. Answers how many keys it added or dropped.
    static size_t addFromPages(const std::string& path, const Rows& copy, Rows& rows);
    // Reads the database at path without writing anything, with the commits of a journal
    // beside it when they can be read, else the file alone (logged). As readOnly.
    static int readFile(const std::string& path, Rows& rows, bool& sound, bool& complete);
    // Reads the database at path without writing anything: opened read-only, or, as
    // immutable, as a file that nothing changes (no lock file is made beside it). The
    // SQLite result of opening and checking it; complete when SQLite read every row.
    // Nothing is read of a "defaults" that is no table of the store's (SettingsSchema).
    static int readOnly(const std::string& path, bool immutable, Rows& rows, bool& sound, bool& complete);
};

} // namespace hostkit
