/*
 * Creates, checks, names, moves and removes the files of a SQLite settings database without
 * reading their content. prepare() turns a failed open into an Unsaved reason from errno, while
 * unsavedAfterSqliteFailure() finds one by probing permissions after SQLite itself has failed;
 * unsavedText() words either. For a database to be set aside, asideName() finds a free name and
 * moveDatabase() takes the journal along. Nothing is remembered between calls: each answer
 * describes the file system at that moment.
 */
#include "hostkit/SettingsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

using Unsaved = KeyValueDefaults::Unsaved;

// Damaged files kept aside within one second, at most.
constexpr int kAsideNames = 100;

bool isLink(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Why a file at path cannot be opened or created for writing, from the error of the
// attempt.
Unsaved unsavedFor(int error, const std::string& path)
{
    switch (error) {
    case ELOOP:
        // open() with O_NOFOLLOW reports a link at the end of the path as ELOOP, but a loop among
        // the folders gives the same error, so the path itself is looked at.
        return isLink(path) ? Unsaved::SymbolicLink : Unsaved::NotAFile;
    case EISDIR:
        return Unsaved::NotAFile;
    case EACCES:
    case EPERM:
        // Permission was refused although no file is there: it was the creation that failed, so
        // the folder is the reason.
        if (!SettingsFiles::exists(path)) {
            return Unsaved::FolderNotWritable;
        }
        // AT_EACCESS asks with the effective user and group, the ones open() is judged by.
        // prepare() opens for reading and writing, so either missing right could have refused it.
        return faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0 ? Unsaved::FileNotReadable
                                                                        : Unsaved::FileNotWritable;
    case EROFS:
    case ENOENT:
    case ENOTDIR:
        return Unsaved::FolderNotWritable;
    default:
        return Unsaved::CannotOpen;
    }
}

// Narrows an open settings file to its owner; false when it is not a regular file.
bool restrictToOwner(int fd, const std::string& path)
{
    struct stat info {};
    // Checks and narrows through the descriptor, so the file examined is the one changed even if
    // the name is given to another meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        hostkit::log("hostkit: the settings file %s is not a regular file", path.c_str());
        return false;
    }
    // A mode of 0644 becomes 0600. A failed change is only logged and the result stays true, since
    // the file can still be used.
    if ((info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0) {
        hostkit::log("hostkit: cannot restrict the settings file %s to its owner: %s", path.c_str(),
            std::strerror(errno));
    }
    return true;
}

// Makes the names in the folder of path durable (a rename, a new file).
void syncFolder(const std::string& path)
{
    // A new name is stored in the folder, not in the file, so it is the folder that needs the
    // fsync. Failure is ignored: the rename itself has already happened.
    const int fd = open(SettingsFiles::folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

bool SettingsFiles::exists(const std::string& path)
{
    // lstat() does not follow links, so a dangling link still counts as a taken name.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool SettingsFiles::isEmptyFile(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

bool SettingsFiles::hasCommits(const std::string& path)
{
    struct stat info {};
    // Size alone decides; the journal's content is not read.
    return lstat(path.c_str(), &info) == 0 && info.st_size > 0;
}

std::string SettingsFiles::folderOf(const std::string& path)
{
    // "a/b.db" gives "a", "/b.db" gives "/" and a bare "b.db" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string SettingsFiles::resolvedPath(const std::string& path)
{
    const std::string folder = folderOf(path);
    // Given a null buffer, realpath() allocates the result, which has to be freed here.
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        hostkit::log("hostkit: the folder %s of the settings database cannot be resolved: %s", folder.c_str(),
            std::strerror(errno));
        return path;
    }
    std::string full(resolved);
    std::free(resolved);
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    // With "/link" leading to "/data/real", "/link/b.db" becomes "/data/real/b.db". The root
    // already ends in a slash and gets no second one.
    return (full == "/" ? full : full + "/") + name;
}

Unsaved SettingsFiles::prepare(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Saved first, because logging may overwrite errno before unsavedFor() needs it.
        const int error = errno;
        hostkit::log("hostkit: cannot open the settings database %s: %s", path.c_str(), std::strerror(error));
        return unsavedFor(error, path);
    }
    const bool ok = restrictToOwner(fd, path);
    // Closing any descriptor of a file drops the POSIX locks this process holds on it, so
    // prepare() belongs before SQLite opens the database.
    close(fd);
    if (!ok) {
        return Unsaved::NotAFile;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string journal = path + suffix;
        // Without O_CREAT a missing journal stays missing, and O_NONBLOCK keeps a FIFO under that
        // name from blocking the open. Trouble with a journal is logged but does not change the
        // result.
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

Unsaved SettingsFiles::unsavedAfterSqliteFailure(const std::string& path)
{
    // The folder comes first because SQLite creates files beside the database; once it is known to
    // be writable, a missing file in the loop below is no obstacle and is skipped.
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

const char* SettingsFiles::unsavedText(Unsaved unsaved)
{
    switch (unsaved) {
    case Unsaved::FileNotWritable:
        return "the settings file may not be written";
    case Unsaved::FileNotReadable:
        return "the settings file may not be read";
    case Unsaved::FolderNotWritable:
        return "the folder takes no new file";
    case Unsaved::NotAFile:
        return "something that is not a file stands in the settings file's place";
    case Unsaved::SymbolicLink:
        return "a symbolic link stands in the settings file's place and is not followed";
    // Also reached for None, so callers should check for that before asking for a text.
    default:
        return "the settings file cannot be opened";
    }
}

std::string SettingsFiles::asideName(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".broken-" + stamp;
    std::string name = base;
    for (int n = 2; exists(name); ++n) {
        // The bare name and the suffixes -2 to -100 make 100 candidates; at n = 101 the search
        // gives up.
        if (n > kAsideNames) {
            return std::string();
        }
        name = base + "-" + std::to_string(n);
    }
    return name;
}

bool SettingsFiles::moveDatabase(const std::string& from, const std::string& to)
{
    // The database goes first: when this fails nothing has moved, and errno is still that of the
    // rename.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    const std::string journal = from + "-wal";
    // SQLite looks for the journal under the database's name plus "-wal", so it must follow the
    // move or its commits are lost to the moved file. The database has already moved by now, hence
    // a failure is only logged.
    if (exists(journal) && std::rename(journal.c_str(), (to + "-wal").c_str()) != 0) {
        hostkit::log("hostkit: cannot move the journal %s to %s-wal: %s", journal.c_str(), to.c_str(),
            std::strerror(errno));
    }
    std::remove((from + "-shm").c_str());
    syncFolder(to);
    return true;
}

void SettingsFiles::removeDatabase(const std::string& path)
{
    // A journal left behind could be taken for that of the next database made under this name.
    // Results are ignored, as some of these files are normally absent.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::remove((path + suffix).c_str());
    }
}

bool SettingsFiles::renameNoReplace(const std::string& from, const std::string& to)
{
    int renamed = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a hard link is refused just as well when the
        // name is taken.
        renamed = link(from.c_str(), to.c_str());
        if (renamed == 0) {
            // Unlinked only after the link succeeded, so the file has a name at every moment.
            unlink(from.c_str());
        }
    }
    if (renamed != 0) {
        // Returns before syncFolder(), whose own calls could overwrite the errno the caller reads.
        return false;
    }
    syncFolder(to);
    return true;
}

} // namespace hostkit
