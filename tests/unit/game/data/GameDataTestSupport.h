#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/ReleasePoolStack.h"
#include "engine/platform/FileUtils.h"
#include "game/base/GameRandom.h"
#include "game/data/LevelManage.h"
#include "game/data/NPCManage.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "tests/support/TempDir.h"

namespace gamedatatest {

// Forgets every game manager and the file layer, as a new process would start.
inline void resetGame()
{
    NPCManage::destroyInstance();
    LevelManage::destroyInstance();
    UserData::destroyInstance();
    SXmlManage::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::ReleasePoolStack::destroyInstance();
}

// Tables written for one test, found before the bundle's own ("xml/<name>.xml").
class ScratchTables {
public:
    ScratchTables()
    {
        resetGame();
        std::filesystem::create_directories(_dir.path() + "/xml");
        engine::FileUtils::getInstance()->setSearchPaths({_dir.path() + "/"});
    }
    ~ScratchTables() { resetGame(); }
    ScratchTables(const ScratchTables&) = delete;
    ScratchTables& operator=(const ScratchTables&) = delete;

    // A table of the given rows ("<RECORD .../>" lines).
    void write(const std::string& name, const std::string& rows) const
    {
        _dir.write("xml/" + name + ".xml", "<RECORDS>" + rows + "</RECORDS>");
    }
    const testfiles::TempDir& dir() const { return _dir; }

private:
    testfiles::TempDir _dir;
};

// The game's draws come from a list (repeated from its start when used up).
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<int> values)
    {
        script() = std::move(values);
        position() = 0;
        setGameRandom(&ScriptedRandom::next);
    }
    ~ScriptedRandom() { setGameRandom(nullptr); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    static int next()
    {
        const int value = script()[position() % script().size()];
        ++position();
        return value;
    }

private:
    static std::vector<int>& script()
    {
        static std::vector<int> values;
        return values;
    }
    static size_t& position()
    {
        static size_t index = 0;
        return index;
    }
};

} // namespace gamedatatest
