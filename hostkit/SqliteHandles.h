#pragma once

#include <sqlite3.h>

#include <memory>

namespace hostkit {

// Owners of SQLite's handles: a database is closed and a statement finalised with its owner.
using OpenDatabase = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
using OwnStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The statement of sql, or an empty owner when SQLite refuses it.
inline OwnStatement prepared(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return OwnStatement(statement, &sqlite3_finalize);
}

} // namespace hostkit
