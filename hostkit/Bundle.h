#pragma once

#include <string>

namespace hostkit {

// The application bundle: the read-only folder of the game's resources.
// The root is, in order: the one set with setResourceRoot (--resources), the
// environment variable SAVLEN_RESOURCES, a resources/ folder next to the executable or
// next to its folder (the build tree's bin/ and resources/), ../share/savlen/resources,
// and last the bundle the build assembled (tools/bundle).
class Bundle {
public:
    // Empty restores the default choice. A relative root is made absolute at once, so
    // later changes of the working directory do not move the resources.
    static void setResourceRoot(const std::string& root);
    // Absolute, without a trailing "/".
    static std::string resourcePath();
    // <root>/<directory><name> when that is a regular file, else "". The directory is
    // empty or ends with "/". Names with a ".." segment are never found.
    static std::string pathForResource(const std::string& name, const std::string& directory);
};

} // namespace hostkit
