/*
 * Backs a live SQLite database up into a sibling file and reads that sibling back. A new copy is
 * built under a temporary name and renamed over the previous one as the last step, so a failure
 * before that leaves the previous copy usable. The copy's modification time is its only record of
 * age here: it drives the daily limit and is what a reader gets as the time of making.
 */
#include "hostkit/LastGoodCopy.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hostkit/HostLog.h"
#include "hostkit/SqliteHandles.h"
#include "hostkit/KeyValueDefaults.h"
#include "hostkit/SettingsFiles.h"

namespace hostkit {

namespace {


std::string copyPath(const std::string& path)
{
    return path + KeyValueDefaults::kLastGoodSuffix;
}

// Copies every page of source into the database file at target in one step.
int backUp(sqlite3* source, const std::string& target)
{
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE this fails unless the file is already there, so keepNow prepares
    // it first.
    const int opened = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    const OpenDatabase copy(raw, &sqlite3_close);
    if (opened != SQLITE_OK) {
        return opened;
    }
    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", source, "main");
    if (backup == nullptr) {
        return sqlite3_extended_errcode(raw);
    }
    // -1 asks for all remaining pages, and success is SQLITE_DONE, not SQLITE_OK. The finish call
    // is needed after a failed step too, to release the backup; it reports SQLITE_OK after a busy
    // or locked step, so the step's own code is returned then.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    return stepped == SQLITE_DONE ? finished : stepped;
}

} // namespace

bool LastGoodCopy::keep(sqlite3* db, const std::string& path)
{
    const std::string copy = copyPath(path);
    struct stat info {};
    const std::time_t now = std::time(nullptr);
    // Both differences are tested because the clock may have moved. A copy 3600 seconds old gives
    // -3600 and 3600, both under 86400, and is left alone; one dated two days ahead gives 172800
    // in the first test and is replaced.
    if (lstat(copy.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime - now < kEverySeconds
        && now - info.st_mtime < kEverySeconds) {
        return false;
    }
    return keepNow(db, path);
}

bool LastGoodCopy::keepNow(sqlite3* db, const std::string& path)
{
    const std::string copy = copyPath(path);
    const std::string fresh = copy + KeyValueDefaults::kFreshSuffix;
    SettingsFiles::removeDatabase(fresh);
    if (SettingsFiles::prepare(fresh) != KeyValueDefaults::Unsaved::None) {
        hostkit::log("hostkit: no copy of the settings database %s can be kept", path.c_str());
        return false;
    }
    const int code = backUp(db, fresh);
    if (code == SQLITE_OK && std::rename(fresh.c_str(), copy.c_str()) == 0) {
        hostkit::log("hostkit: a copy of the sound settings database %s was kept in %s", path.c_str(), copy.c_str());
        return true;
    }
    hostkit::log("hostkit: cannot keep a copy of the settings database %s in %s: %s", path.c_str(), copy.c_str(),
        code != SQLITE_OK ? sqlite3_errstr(code) : std::strerror(errno));
    SettingsFiles::removeDatabase(fresh);
    return false;
}

bool LastGoodCopy::exists(const std::string& path)
{
    struct stat info {};
    return lstat(copyPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool LastGoodCopy::read(const std::string& path, SettingsRows::Rows& rows, std::time_t& made)
{
    const std::string copy = copyPath(path);
    struct stat info {};
    if (lstat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        hostkit::log("hostkit: the settings database %s has no last good copy", path.c_str());
        return false;
    }
    SettingsRows::Rows found;
    bool sound = false;
    bool complete = false;
    const int code = SettingsRows::readOnly(copy, true, found, sound, complete);
    if (code != SQLITE_OK || !sound || !complete) {
        hostkit::log("hostkit: the last good copy %s cannot be used: %s", copy.c_str(),
            code != SQLITE_OK ? sqlite3_errstr(code) : "it is damaged");
        return false;
    }
    // The caller's rows and time are assigned only here, so a failed read leaves both as they
    // were.
    rows = std::move(found);
    made = info.st_mtime;
    return true;
}

} // namespace hostkit
