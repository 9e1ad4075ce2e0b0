/*
 * Makes writes to a folder's SQLite files fail on demand, through a VFS laid over the default one.
 * install() registers it as the default, and each file it opens is a File with the default VFS's
 * own file object right behind it. The public calls set and read per-folder plans; writes,
 * truncates and syncs look their plan up through planOf, and the other calls are passed straight
 * on. Syncs of the WAL file count a cut down, and the next write to that file starts it.
 */
#include "tests/sim/StoreFaults.h"

#include <sqlite3.h>

#include <cstring>
#include <map>

namespace ledgersim {

namespace {

struct Plan {
    int cutLeft = -1; // commits before the cut; -1: none
    bool cut = false;
    int refuseLeft = 0;
};

std::map<std::string, Plan>& plans()
{
    static std::map<std::string, Plan> all;
    return all;
}

bool& paused()
{
    static bool value = false;
    return value;
}

// The lookup runs once, on the first call, and that has to come before install() registers the
// wrapper. A later first lookup would find the wrapper itself, which would then forward to itself
// without end.
sqlite3_vfs* base()
{
    static sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

// SQLite supplies raw memory of szOsFile bytes and runs no constructor, so xOpen sets the fields
// and the name is held by pointer. head must stay first, because SQLite treats the block as an
// sqlite3_file.
struct File {
    sqlite3_file head;
    const sqlite3_io_methods* methods;
    std::string* path; // the file's name (null for a temporary file)
    bool journal;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + sizeof(File)); }
};

// Matches a folder as a prefix of the file's path. A null result makes callers forward without
// counting, so a pause suspends even a cut already reached.
Plan* planOf(File* file)
{
    if (file->path == nullptr || paused()) {
        return nullptr;
    }
    for (auto& [folder, plan] : plans()) {
        if (file->path->compare(0, folder.size(), folder) == 0) {
            return &plan;
        }
    }
    return nullptr;
}

// A write of the folder fails when a cut was reached or a refusal is running.
bool refusesWrite(File* file)
{
    Plan* plan = planOf(file);
    if (plan == nullptr) {
        return false;
    }
    // The order matters: a reached cut fails writes to every file of the folder, and pending
    // refusals are spent before a due cut starts. With refuseLeft 1 and cutLeft 0, the first WAL
    // write uses up the refusal and the second sets cut. Writes to the database file do neither.
    if (plan->cut) {
        return true;
    }
    if (file->journal && plan->refuseLeft > 0) {
        --plan->refuseLeft;
        return true;
    }
    if (file->journal && plan->cutLeft == 0) {
        plan->cut = true;
        return true;
    }
    return false;
}

int xClose(sqlite3_file* f)
{
    File* file = reinterpret_cast<File*>(f);
    const int rc = file->real()->pMethods != nullptr ? file->real()->pMethods->xClose(file->real()) : SQLITE_OK;
    delete file->path;
    file->path = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xRead(file->real(), out, n, at);
}
int xWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at)
{
    File* file = reinterpret_cast<File*>(f);
    if (refusesWrite(file)) {
        return SQLITE_IOERR_WRITE;
    }
    return file->real()->pMethods->xWrite(file->real(), in, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    File* file = reinterpret_cast<File*>(f);
    Plan* plan = planOf(file);
    // Only a reached cut stops a truncate; refusals are neither checked nor used up here.
    if (plan != nullptr && plan->cut) {
        return SQLITE_IOERR_TRUNCATE;
    }
    return file->real()->pMethods->xTruncate(file->real(), size);
}
int xSync(sqlite3_file* f, int flags)
{
    File* file = reinterpret_cast<File*>(f);
    Plan* plan = planOf(file);
    if (plan != nullptr && plan->cut) {
        return SQLITE_IOERR_FSYNC;
    }
    // Counted before the real sync, whatever that returns. After cutAfter(folder, 2), two WAL
    // syncs take cutLeft from 2 to 0 and the next WAL write is the first to fail. At -1 nothing is
    // counted.
    if (plan != nullptr && file->journal && plan->cutLeft > 0) {
        --plan->cutLeft;
    }
    return file->real()->pMethods->xSync(file->real(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xFileSize(file->real(), size);
}
int xLock(sqlite3_file* f, int level)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xLock(file->real(), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xUnlock(file->real(), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xCheckReservedLock(file->real(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xFileControl(file->real(), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xSectorSize(file->real());
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xDeviceCharacteristics(file->real());
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xShmMap(file->real(), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xShmLock(file->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    File* file = reinterpret_cast<File*>(f);
    file->real()->pMethods->xShmBarrier(file->real());
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xShmUnmap(file->real(), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xFetch(file->real(), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    File* file = reinterpret_cast<File*>(f);
    return file->real()->pMethods->xUnfetch(file->real(), at, p);
}

const sqlite3_io_methods kMethods = {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
    xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose after a failed open only if pMethods is set, so it stays null until the
    // open has succeeded. On failure the wrapped file is closed here instead, and zeroing it first
    // makes the check of its pMethods meaningful.
    file->head.pMethods = nullptr;
    file->path = nullptr;
    std::memset(file->real(), 0, static_cast<size_t>(base()->szOsFile));
    const int rc = base()->xOpen(base(), name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->real()->pMethods != nullptr) {
            file->real()->pMethods->xClose(file->real());
        }
        return rc;
    }
    (void)vfs;
    file->path = name != nullptr ? new std::string(name) : nullptr;
    file->journal = (flags & SQLITE_OPEN_WAL) != 0;
    file->head.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int sync)
{
    return base()->xDelete(base(), name, sync);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return base()->xAccess(base(), name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return base()->xFullPathname(base(), name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name)
{
    return base()->xDlOpen(base(), name);
}
void xDlError(sqlite3_vfs*, int n, char* out)
{
    base()->xDlError(base(), n, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return base()->xDlSym(base(), handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle)
{
    base()->xDlClose(base(), handle);
}
int xRandomness(sqlite3_vfs*, int n, char* out)
{
    return base()->xRandomness(base(), n, out);
}
int xSleep(sqlite3_vfs*, int micro)
{
    return base()->xSleep(base(), micro);
}
int xCurrentTime(sqlite3_vfs*, double* out)
{
    return base()->xCurrentTime(base(), out);
}
int xGetLastError(sqlite3_vfs*, int n, char* out)
{
    return base()->xGetLastError(base(), n, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return base()->xCurrentTimeInt64(base(), out);
}

} // namespace

void StoreFaults::install()
{
    static sqlite3_vfs vfs;
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    sqlite3_initialize();
    sqlite3_vfs* real = base();
    // The copy keeps the default VFS's values for fields not set below, such as its path length
    // limit. Version 2 covers xCurrentTimeInt64 but not the system call entries of version 3.
    vfs = *real;
    vfs.iVersion = 2;
    // SQLite allocates this much for each open file, so it must cover File and the wrapped object
    // behind it.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.zName = "ledgersim";
    vfs.pNext = nullptr;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // SQLite keeps the pointer, which is why vfs is static. The 1 makes it the default for
    // databases opened from here on.
    sqlite3_vfs_register(&vfs, 1);
}

// Arming again lifts a cut already reached, so writes pass until the new count runs out. With
// commits 0 the next WAL write fails. Refusals still pending are left alone.
void StoreFaults::cutAfter(const std::string& folder, int commits)
{
    Plan& plan = plans()[folder];
    plan.cutLeft = commits;
    plan.cut = false;
}

void StoreFaults::refuse(const std::string& folder, int commits)
{
    plans()[folder].refuseLeft = commits;
}

bool StoreFaults::cutReached(const std::string& folder)
{
    const auto found = plans().find(folder);
    return found != plans().end() && found->second.cut;
}

// A reached cut still counts as armed, and so does cutLeft 0, where the cut is due at the next WAL
// write.
bool StoreFaults::armed(const std::string& folder)
{
    const auto found = plans().find(folder);
    return found != plans().end()
        && (found->second.cut || found->second.cutLeft >= 0 || found->second.refuseLeft > 0);
}

// Drops cut and refusals together. Files already open write normally again too, since the plan is
// looked up on each call.
void StoreFaults::clear(const std::string& folder)
{
    plans().erase(folder);
}

void StoreFaults::pause(bool value)
{
    paused() = value;
}

} // namespace ledgersim
