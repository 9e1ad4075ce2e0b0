#pragma once

#include <ctime>
#include <string>

#include "engine/director/Director.h"
#include "engine/platform/UserDefault.h"
#include "game/player/UserData.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/RecordingTransport.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/unit/game/data/GameDataTestSupport.h"

namespace userdatatest {

// A fresh settings store, the bundle's tables (a test may write its own first), a
// device clock the test moves, scripted draws, and server requests kept for the test to
// read and answer (the player is created, so the time request is the first).
class UserDataTest : public ::testing::Test {
protected:
    UserDataTest()
        : _zone("TZ", "UTC")
    {
        tzset();
    }
    ~UserDataTest() override
    {
        UserData::destroyInstance();
        engine::Director::destroyInstance();
        tzset();
    }

    // The player state as a fresh process loads it.
    UserData* load()
    {
        UserData::destroyInstance();
        settingstest::FreshFolders::restart();
        UserData* user = UserData::getInstance();
        user->setDeviceClock([this] { return now; });
        user->init();
        return user;
    }

    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    static bool stored(const std::string& key)
    {
        return hostkit::KeyValueDefaults::standardDefaults()->objectForKey(key).has_value();
    }
    static int storedInt(const std::string& key) { return store()->getIntegerForKey(key, -12345); }

    // 2024-03-01 12:00:00 UTC.
    int now = 1709294400;
    settingstest::FreshFolders folders;
    gamedatatest::ScratchTables tables;
    testsupport::RecordingTransport net;

private:
    testfiles::ScopedEnv _zone;
};

} // namespace userdatatest
