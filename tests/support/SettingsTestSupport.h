#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "hostkit/Folders.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace settingstest {

// Every test gets its own data and caches folders and a fresh store.
class FreshFolders {
public:
    FreshFolders()
        : _cacheEnv("SAVLEN_CACHE_DIR", nullptr)
        , _dataEnv("SAVLEN_DATA_DIR", nullptr)
    {
        hostkit::Folders::setDataDir(_dir.path());
        restart();
    }
    ~FreshFolders()
    {
        engine::UserDefault::destroyInstance();
        hostkit::KeyValueDefaults::resetStandardDefaults();
        hostkit::Folders::setDataDir("");
    }

    // Drops every in-memory state, as a new process would start.
    static void restart()
    {
        engine::UserDefault::destroyInstance();
        hostkit::KeyValueDefaults::resetStandardDefaults();
    }

    std::string databasePath() const
    {
        return hostkit::Folders::documentsPath() + hostkit::KeyValueDefaults::kFileName;
    }
    std::string legacyPath() const { return hostkit::Folders::cachesPath() + "UserDefault.xml"; }
    const testfiles::TempDir& dir() const { return _dir; }

private:
    testfiles::TempDir _dir;
    testfiles::ScopedEnv _cacheEnv;
    testfiles::ScopedEnv _dataEnv;
};

inline bool fileExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

using testsupport::LogCapture;

} // namespace settingstest
