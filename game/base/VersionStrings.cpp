/*
 * Holds the code and name strings behind accessor functions. Each string is created on first use,
 * so the getters also work during another file's static initialisation.
 */
#include "game/base/VersionStrings.h"

namespace {

const char* const kBundleVersion = "1.0";

std::string& versionCode()
{
    static std::string code = kBundleVersion;
    return code;
}

std::string& versionName()
{
    static std::string name = kBundleVersion;
    return name;
}

} // namespace

const std::string& bundleVersion()
{
    static const std::string version = kBundleVersion;
    return version;
}

const std::string& getVersionCode()
{
    return versionCode();
}

const std::string& getVersionName()
{
    return versionName();
}

void setVersionStrings(const std::string& code, const std::string& name)
{
    // Assigns in place, so references returned earlier by the getters show the new values.
    versionCode() = code;
    versionName() = name;
}
