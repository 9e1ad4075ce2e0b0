#pragma once

#include <string>

namespace hostkit {

// The writable folders of the application (Documents and Caches).
// Documents: the folder set with setDataDir (--data-dir), else SAVLEN_DATA_DIR, else
// $XDG_DATA_HOME/savlen (~/.local/share/savlen). Caches: SAVLEN_CACHE_DIR, else
// <data dir>/caches when a data folder was chosen explicitly, else
// $XDG_CACHE_HOME/savlen (~/.cache/savlen).
class Folders {
public:
    // Empty restores the default choice. A relative folder is made absolute at once.
    static void setDataDir(const std::string& dir);
    // Absolute and ending with "/"; created (mode 0700) when missing. Without any home
    // folder they fall back to /tmp/savlen-<uid>/.
    static std::string documentsPath();
    static std::string cachesPath();
};

} // namespace hostkit
