/*
 * Works out the writable folders and creates them when asked for. A call reads the configured
 * folder and the environment afresh, so a later setDataDir takes effect at the next call. The
 * candidates are tried in order, with an empty string meaning "no choice", and the result goes to
 * preparedFolder, which replaces an empty one, makes the directories and adds the final slash.
 */
#include "hostkit/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hostkit/HostLog.h"
#include "hostkit/PathText.h"

namespace hostkit {

namespace {

std::string& configuredDataDir()
{
    static std::string dir;
    return dir;
}

std::string homeFolder()
{
    const std::string home = PathText::environment("HOME");
    if (!home.empty()) {
        return home;
    }
    // The user database answers when HOME is unset; it may have no entry for the uid. The record
    // lies in static storage, so the text is copied out at once.
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are
// invalid by the XDG rules), else the fallback under the home folder.
std::string xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const std::string value = PathText::environment(variable);
    if (!value.empty() && value[0] == '/') {
        return value;
    }
    const std::string home = homeFolder();
    return home.empty() ? std::string() : PathText::withoutTrailingSlash(home) + fallbackUnderHome;
}

// The explicitly chosen data folder (option or environment), "" when none.
std::string explicitDataDir()
{
    if (!configuredDataDir().empty()) {
        return configuredDataDir();
    }
    return PathText::absolute(PathText::environment("SAVLEN_DATA_DIR"));
}

// Creates the folder and its parents (mode 0700); false when it is not a folder after.
bool makeFolders(const std::string& path)
{
    // Starting at 1 passes over the leading slash: "/a/b" makes "/a" and then the whole path.
    // EEXIST is no failure, since parents mostly exist already; if a plain file is in the way, the
    // stat at the end tells.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            break;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string preparedFolder(const std::string& folder, const char* role)
{
    std::string path = PathText::withoutTrailingSlash(folder);
    if (path.empty()) {
        path = "/tmp/savlen-" + std::to_string(getuid()) + "/" + role;
        hostkit::log("hostkit: neither HOME nor a data folder is set; the %s folder is %s", role, path.c_str());
    }
    // A failure is only logged and the path is still returned, so a caller must expect that
    // opening a file there can fail.
    if (!makeFolders(path)) {
        hostkit::log("hostkit: cannot create the %s folder %s", role, path.c_str());
    }
    return path == "/" ? path : path + "/";
}

} // namespace

void Folders::setDataDir(const std::string& dir)
{
    configuredDataDir() = PathText::absolute(dir);
}

std::string Folders::documentsPath()
{
    std::string folder = explicitDataDir();
    if (folder.empty()) {
        const std::string base = xdgFolder("XDG_DATA_HOME", "/.local/share");
        // An empty base stays empty instead of becoming "/savlen", so preparedFolder can see that
        // no home was found.
        folder = base.empty() ? base : base + "/savlen";
    }
    return preparedFolder(folder, "data");
}

std::string Folders::cachesPath()
{
    std::string folder = PathText::absolute(PathText::environment("SAVLEN_CACHE_DIR"));
    if (folder.empty()) {
        // A chosen data folder takes the caches along: "/data" gives "/data/caches/", away from
        // the XDG cache folder.
        const std::string data = explicitDataDir();
        if (!data.empty()) {
            folder = PathText::withoutTrailingSlash(data) + "/caches";
        }
    }
    if (folder.empty()) {
        const std::string base = xdgFolder("XDG_CACHE_HOME", "/.cache");
        folder = base.empty() ? base : base + "/savlen";
    }
    return preparedFolder(folder, "cache");
}

} // namespace hostkit
