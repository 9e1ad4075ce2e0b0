#pragma once

#include <string>

namespace hostkit {

// Small path helpers shared by the bundle and the folders services.
struct PathText {
    // The path made absolute against the working directory; "" stays "".
    static std::string absolute(const std::string& path);
    // The path without trailing "/" characters (the root "/" stays "/").
    static std::string withoutTrailingSlash(const std::string& path);
    // True when one of the "/"-separated segments is "..".
    static bool hasParentSegment(const std::string& path);
    // The value of an environment variable, "" when unset.
    static std::string environment(const char* name);
};

} // namespace hostkit
