/*
 * Checks that a piece of work is done at most once by whoever begins it, a helper calling run() or
 * the consumer calling take(), and that cancel() withdraws it or its finished result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/core/TakeOnceWork.h"

namespace {

using engine::TakeOnceWork;

TEST(TakeOnceWorkTest, TheWorkRunsOnceWhoeverBeginsIt)
{
    int runs = 0;
    TakeOnceWork<std::string> takenFirst([&runs] {
        ++runs;
        return std::string("done");
    });
    EXPECT_EQ(takenFirst.take(), "done") << "taken before any helper ran: done on the caller's thread";
    takenFirst.run();
    EXPECT_EQ(runs, 1) << "a helper's late turn does nothing";

    // Atomic because either thread may end up doing the work.
    std::atomic<int> helperRuns{0};
    TakeOnceWork<std::string> helped([&helperRuns] {
        ++helperRuns;
        return std::string("by helper");
    });
    std::thread helper([&helped] { helped.run(); });
    // Whichever thread begins first, take() returns only once the result exists.
    EXPECT_EQ(helped.take(), "by helper");
    helper.join();
    EXPECT_EQ(helperRuns.load(), 1);
}

TEST(TakeOnceWorkTest, CancelledWorkIsNeverDoneAndGivesNothing)
{
    int runs = 0;
    TakeOnceWork<std::string> work([&runs] {
        ++runs;
        return std::string("unwanted");
    });
    work.cancel();
    work.run();
    EXPECT_EQ(runs, 0);
    // take() still returns after a cancel, with an empty result.
    EXPECT_EQ(work.take(), "");

    TakeOnceWork<std::string> finished([] { return std::string("dropped"); });
    finished.run();
    finished.cancel();
    EXPECT_EQ(finished.take(), "") << "a result done before the cancel is dropped with it";
}

} // namespace
