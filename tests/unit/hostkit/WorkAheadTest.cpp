#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "hostkit/HostLog.h"
#include "hostkit/WorkAhead.h"
#include "tests/support/SettingsTestSupport.h"

namespace {

using hostkit::KeyValueDefaults;
using hostkit::WorkAhead;
using settingstest::FreshFolders;
using settingstest::LogCapture;

// The work runs beside the caller: it sees what the caller does after starting it, and
// join() returns only once it has ended.
TEST(WorkAheadTest, RunsBesideTheCallerAndJoinWaitsForIt)
{
    std::promise<void> callerWentOn;
    std::atomic<bool> sawCaller{false};
    std::atomic<bool> ended{false};
    WorkAhead ahead([&] {
        sawCaller = callerWentOn.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ended = true;
    });
    callerWentOn.set_value();
    ahead.join();
    EXPECT_TRUE(sawCaller) << "the work ran before the caller went on";
    EXPECT_TRUE(ended);
    ahead.join(); // a second join returns at once
}

// A run that ends before the work was joined (a quit before the title) still waits
// for it: nothing it made is torn down under it.
TEST(WorkAheadTest, LeavingTheScopeWaitsForTheWork)
{
    std::atomic<bool> ended{false};
    {
        WorkAhead ahead([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended = true;
        });
    }
    EXPECT_TRUE(ended);
}

// The settings store opened ahead fails as it does at its first use: the same lines,
// the same fallback, the same notice for the game.
TEST(WorkAheadTest, AStoreOpenedAheadReportsItsFailuresAsAtFirstUse)
{
    struct Outcome {
        bool persistent;
        bool movedAside;
        bool logsMove;
        bool logsMemoryOnly;
    };
    for (const char* fault : {"garbage file", "folder in the way"}) {
        SCOPED_TRACE(fault);
        Outcome outcomes[2] = {};
        for (const bool ahead : {false, true}) {
            FreshFolders folders;
            const std::string path = folders.databasePath();
            if (std::string(fault) == "garbage file") {
                settingstest::writeFile(path, std::string(4096, 'x'));
            } else {
                ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            }
            LogCapture log;
            if (ahead) {
                WorkAhead opening([] { KeyValueDefaults::standardDefaults(); });
                opening.join();
            }
            KeyValueDefaults* store = KeyValueDefaults::standardDefaults();
            outcomes[ahead ? 1 : 0] = {store->isPersistent(), store->takeNotice().damage != KeyValueDefaults::Damage::None,
                log.contains("moved to " + path + ".broken"), log.contains("in memory only")};
        }
        EXPECT_EQ(outcomes[1].persistent, outcomes[0].persistent);
        EXPECT_EQ(outcomes[1].movedAside, outcomes[0].movedAside);
        EXPECT_EQ(outcomes[1].logsMove, outcomes[0].logsMove);
        EXPECT_EQ(outcomes[1].logsMemoryOnly, outcomes[0].logsMemoryOnly);
        EXPECT_TRUE(outcomes[1].logsMove || outcomes[1].logsMemoryOnly) << "the fault was never reported";
    }
}

} // namespace
