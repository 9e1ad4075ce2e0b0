/*
 * Checks the waiting time UploadBackoff puts between upload tries. failed() lengthens the wait,
 * ready() is fed the seconds that passed, and succeeded() clears it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/player/UploadBackoff.h"

namespace {

// Whole seconds from a failure until a try may go again.
int secondsUntilReady(UploadBackoff& backoff)
{
    // The call that returns true also uses up a second, hence the + 1: a 2 s wait gives one false,
    // then true, so 1 + 1. The bound of 1000 ends the loop if the wait never runs out.
    int seconds = 0;
    while (!backoff.ready(1.0f) && seconds < 1000) {
        ++seconds;
    }
    return seconds + 1;
}

TEST(UploadBackoffTest, EachFailureDoublesTheWaitUpToAMinute)
{
    UploadBackoff backoff;
    EXPECT_TRUE(backoff.ready(0.0f)) << "no wait before the first try";
    std::vector<int> waits;
    for (int n = 0; n < 8; ++n) {
        backoff.failed();
        EXPECT_FALSE(backoff.ready(0.0f));
        waits.push_back(secondsUntilReady(backoff));
    }
    // The sixth wait would be 64 s and is cut to 60.
    EXPECT_EQ(waits, (std::vector<int>{2, 4, 8, 16, 32, 60, 60, 60}));
}

TEST(UploadBackoffTest, ASuccessEndsTheWaitAndStartsTheDoublingAnew)
{
    struct Case {
        const char* name;
        int failuresBefore;
        int firstWaitAfter; // the wait after one more failure following the success
    };
    const Case cases[] = {{"one failure", 1, 2}, {"many failures", 9, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadBackoff backoff;
        for (int n = 0; n < c.failuresBefore; ++n) {
            backoff.failed();
        }
        backoff.succeeded();
        EXPECT_TRUE(backoff.ready(0.0f));
        EXPECT_EQ(backoff.delay(), 0.0f);
        backoff.failed();
        EXPECT_EQ(secondsUntilReady(backoff), c.firstWaitAfter);
    }
}

TEST(UploadBackoffTest, OnlyTimePassingShortensTheWait)
{
    UploadBackoff backoff;
    backoff.failed();
    backoff.failed(); // 4 s
    EXPECT_FALSE(backoff.ready(-100.0f)) << "a clock that went back gives no time";
    // 3.5 + 0.5 is exactly the 4 s wait, so the step back may neither lengthen nor shorten it.
    EXPECT_FALSE(backoff.ready(3.5f));
    EXPECT_TRUE(backoff.ready(0.5f));
}

} // namespace
