/*
 * Finds resource files below one root folder. A root given to setResourceRoot wins; otherwise each
 * lookup works out a default from the environment, then from folders near the executable, then
 * from a built-in path. Lookups answer with a full path, or with an empty string when there is no
 * such file.
 */
#include "hostkit/Bundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "hostkit/PathText.h"

namespace hostkit {

namespace {

std::string& configuredRoot()
{
    static std::string root;
    return root;
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string executableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return std::string();
    }
    // readlink adds no terminating zero, so the string is built from the length it returns.
    const std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string defaultRoot()
{
    const std::string fromEnvironment = PathText::environment("SAVLEN_RESOURCES");
    // The environment's folder is taken without checking that it exists; the candidates below
    // count only when they are directories, and the first match wins.
    if (!fromEnvironment.empty()) {
        return PathText::absolute(fromEnvironment);
    }
    const std::string folder = executableFolder();
    if (!folder.empty()) {
        for (const char* candidate : {"/resources", "/../resources", "/../share/savlen/resources"}) {
            const std::string path = folder + candidate;
            if (isDirectory(path)) {
                // Removes the parent step from the text: /opt/app/bin/../resources becomes
                // /opt/app/resources.
                return std::filesystem::path(path).lexically_normal().string();
            }
        }
    }
    return ENGINE_BUNDLE_RESOURCES;
}

} // namespace

void Bundle::setResourceRoot(const std::string& root)
{
    configuredRoot() = PathText::absolute(root);
}

std::string Bundle::resourcePath()
{
    const std::string& root = configuredRoot();
    return PathText::withoutTrailingSlash(root.empty() ? defaultRoot() : root);
}

std::string Bundle::pathForResource(const std::string& name, const std::string& directory)
{
    // The name must be a single path component and the directory a relative path with no parent
    // step, so the joined text does not climb out of the root.
    if (name.empty() || name.find('/') != std::string::npos || PathText::hasParentSegment(directory) || name == ".."
        || (!directory.empty() && directory[0] == '/')) {
        return std::string();
    }
    std::string path = resourcePath();
    if (path != "/") {
        path += '/';
    }
    // No separator is added after the directory, so it must bring its own: "img/" and "a.png" give
    // img/a.png, but "img" would give imga.png.
    path += directory;
    path += name;
    return isRegularFile(path) ? path : std::string();
}

} // namespace hostkit
