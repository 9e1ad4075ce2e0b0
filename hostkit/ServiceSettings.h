#pragma once

#include <map>
#include <string>

namespace hostkit {

// The keys and addresses the outside services (the channel kit, the usage analytics)
// are started with. None is part of the source: the bundle ships "config/services.json"
// with placeholders, and "services.json" in the data folder, kept by whoever installs
// the game and never committed, overrides any of them. Both are one JSON object of
// string members ("chankit.appKey": "..."); members starting with "_" are notes.
// Values never reach the log; a refused member is logged by its name only.
class ServiceSettings {
public:
    static constexpr const char* kFileName = "services.json";
    static constexpr const char* kBundleFolder = "config/";
    // Larger files are refused: the settings are a few short texts.
    static constexpr long kMaxFileSize = 64 * 1024;

    // The settings of the bundle and the data folder, read on first use.
    static const ServiceSettings& shared();
    // Reads them again on the next shared() (after the data folder changed, and in tests).
    static void reload();

    // "" when the key is not set.
    std::string value(const std::string& key) const;
    bool has(const std::string& key) const { return _values.count(key) != 0; }

    // Reads one file over the values already there. A missing file is no error; an
    // unreadable, oversized or malformed one is logged and changes nothing.
    bool mergeFile(const std::string& path);
    // The same for text, origin naming it in the log.
    bool mergeText(const std::string& text, const std::string& origin);

private:
    std::map<std::string, std::string> _values;
};

} // namespace hostkit
