#pragma once

#include <sqlite3.h>

#include <string>

#include "hostkit/KeyValueDefaults.h"

namespace testsupport {

// Makes the standard settings store refuse its nth write from now on, as a full disk
// refuses one (the database aborts it), for as long as this lives. The store's own
// connection sees the change at its next write.
class RefusingStore {
public:
    explicit RefusingStore(int nth)
        : RefusingStore(nth, hostkit::KeyValueDefaults::standardDefaults()->path())
    {
    }
    // The same for the store file at path.
    RefusingStore(int nth, const std::string& path)
    {
        sqlite3_open(path.c_str(), &_db);
        // Every write of the store is an insert (an upsert for a key it holds).
        const std::string counter = "CREATE TABLE refusal_count (left INTEGER);"
                                    "INSERT INTO refusal_count VALUES (" + std::to_string(nth) + ");";
        const char* const trigger = "CREATE TRIGGER refuse_nth BEFORE INSERT ON defaults BEGIN"
                                    " UPDATE refusal_count SET left = left - 1;"
                                    " SELECT RAISE(ABORT, 'refused') WHERE (SELECT left FROM refusal_count) = 0; END;";
        const std::string sql = counter + trigger;
        _ready = sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~RefusingStore()
    {
        sqlite3_exec(_db, "DROP TRIGGER IF EXISTS refuse_nth; DROP TABLE IF EXISTS refusal_count;", nullptr, nullptr,
            nullptr);
        sqlite3_close(_db);
    }
    RefusingStore(const RefusingStore&) = delete;
    RefusingStore& operator=(const RefusingStore&) = delete;

    bool ready() const { return _ready; }

private:
    sqlite3* _db = nullptr;
    bool _ready = false;
};

} // namespace testsupport
