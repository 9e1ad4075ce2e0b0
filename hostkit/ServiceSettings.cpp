/*
 * Merges JSON files of string settings into one map that callers read by key. shared() builds the
 * object on first use, laying down the bundle's file first and the data folder's over it, so the
 * later file wins key by key. mergeFile() checks and reads a file, then hands its text to
 * mergeText(), which parses all of it before storing anything. reload() drops the object, and the
 * next shared() starts from an empty map.
 */
#include "hostkit/ServiceSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "hostkit/Bundle.h"
#include "hostkit/Folders.h"
#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

std::unique_ptr<ServiceSettings>& sharedSettings()
{
    static std::unique_ptr<ServiceSettings> settings;
    return settings;
}

// The data folder's file holds secrets: say so when others may read it.
void warnWhenShared(const std::string& path, const struct stat& info)
{
    // Any group or other bit counts: 0644 & 077 leaves 044 and warns, 0600 leaves 0.
    if ((info.st_mode & 077) != 0) {
        hostkit::log("hostkit: %s can be read by other users; it should be mode 0600", path.c_str());
    }
}

} // namespace

const ServiceSettings& ServiceSettings::shared()
{
    std::unique_ptr<ServiceSettings>& settings = sharedSettings();
    if (settings == nullptr) {
        settings = std::make_unique<ServiceSettings>();
        const std::string placeholders = Bundle::pathForResource(kFileName, kBundleFolder);
        if (!placeholders.empty()) {
            settings->mergeFile(placeholders);
        }
        // Joined without a separator, so documentsPath() has to end in a slash.
        settings->mergeFile(Folders::documentsPath() + kFileName);
    }
    return *settings;
}

void ServiceSettings::reload()
{
    // References from an earlier shared() dangle after this; callers must fetch the settings
    // again.
    sharedSettings().reset();
}

std::string ServiceSettings::value(const std::string& key) const
{
    const auto found = _values.find(key);
    return found != _values.end() ? found->second : std::string();
}

bool ServiceSettings::mergeFile(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        hostkit::log("hostkit: cannot read the service settings %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // A file of exactly 65536 bytes still passes; 65537 is refused.
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
        hostkit::log("hostkit: the service settings %s are not a regular file of at most %ld bytes; ignored",
            path.c_str(), kMaxFileSize);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open leaves the fail bit set on the stream and is caught here; an empty file gets
    // through and is refused by mergeText() as not JSON.
    if (!in.good() && !in.eof()) {
        hostkit::log("hostkit: cannot read the service settings %s", path.c_str());
        return false;
    }
    if (path.rfind(Folders::documentsPath(), 0) == 0) {
        warnWhenShared(path, info);
    }
    return mergeText(text.str(), path);
}

bool ServiceSettings::mergeText(const std::string& text, const std::string& origin)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
        hostkit::log("hostkit: the service settings %s are not JSON (%s at offset %zu); ignored", origin.c_str(),
            rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject()) {
        hostkit::log("hostkit: the service settings %s are not a JSON object; ignored", origin.c_str());
        return false;
    }
    for (const auto& member : document.GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (key.empty() || key[0] == '_') {
            continue;
        }
        // Members are refused one by one: a number here leaves an earlier file's string for the
        // key in place, and the result is still true.
        if (!member.value.IsString()) {
            hostkit::log("hostkit: the service setting %s in %s is not a string; ignored", key.c_str(), origin.c_str());
            continue;
        }
        _values[key].assign(member.value.GetString(), member.value.GetStringLength());
    }
    return true;
}

} // namespace hostkit
