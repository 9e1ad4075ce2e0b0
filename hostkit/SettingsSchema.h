#pragma once

#include <string>

struct sqlite3;

namespace hostkit {

// Whether a settings database is laid out as the store makes it: the one "defaults"
// table and nothing beside it. Anything else (a trigger, a view, an index, another
// table, a column or constraint of its own) was put there by something other than the
// store, and may change or refuse what the store writes.
class SettingsSchema {
public:
    enum class Fit {
        Own = 0,    // the store's table alone, nothing yet (the store makes its table), or a
                    // schema SQLite cannot read (damage: the quick check tells it)
        Foreign,    // more or other than the store's, but "defaults" reads as the store's rows
        Unreadable, // "defaults" is no table of the store's columns: nothing of it is read
    };

    SettingsSchema() = delete;

    // The table the store makes; the statement only creates it when it is missing.
    static const char* createStatement();
    // Reads the schema of the open database; what is foreign is logged once with path.
    static Fit check(sqlite3* db, const std::string& path);
};

} // namespace hostkit
