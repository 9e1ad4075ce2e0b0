#pragma once

#include <ctime>
#include <string>

#include "hostkit/SettingsRows.h"

struct sqlite3;

namespace hostkit {

// The last good copy of the settings database: a file beside it (its name and
// KeyValueDefaults::kLastGoodSuffix) copied through SQLite's online backup after a start
// that found the database sound and did not make it, at most once a day, or at once when
// its user asks (KeyValueDefaults::keepCopyNow). A damaged or lost database starts from it.
class LastGoodCopy {
public:
    static constexpr std::time_t kEverySeconds = 24 * 60 * 60;

    LastGoodCopy() = delete;

    // Copies the open, sound database db of path unless its copy was made less than a
    // day ago (or its time is ahead of the clock by less); true when a copy was made.
    // The copy is written under a temporary name and takes its own only when whole.
    static bool keep(sqlite3* db, const std::string& path);
    // Copies it now, however recent the last copy is.
    static bool keepNow(sqlite3* db, const std::string& path);
    // Whether a copy (a regular file, sound or not) lies beside the database at path.
    static bool exists(const std::string& path);
    // The values of the copy of the database at path, when there is one and it is
    // sound; made is when it was made.
    static bool read(const std::string& path, SettingsRows::Rows& rows, std::time_t& made);
};

} // namespace hostkit
