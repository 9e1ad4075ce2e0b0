/*
 * Works on paths as text, without asking whether they exist, and reads environment variables as
 * strings.
 */
#include "hostkit/PathText.h"

#include <cstdlib>
#include <filesystem>

namespace hostkit {

std::string PathText::absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    // On an error the relative path comes back unchanged. Otherwise "a/../b" under "/w" becomes
    // "/w/b".
    return error ? path : full.lexically_normal().string();
}

std::string PathText::withoutTrailingSlash(const std::string& path)
{
    std::string result = path;
    while (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    return result;
}

bool PathText::hasParentSegment(const std::string& path)
{
    size_t start = 0;
    // Whole segments are compared: "a/.." yields "a" and then "..", which matches, while "..."
    // does not.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string PathText::environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

} // namespace hostkit
