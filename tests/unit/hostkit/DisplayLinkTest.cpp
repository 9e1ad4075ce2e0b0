/*
 * Drives display links through a run loop and checks when their callbacks run. Each link is given
 * a callback and added to a loop built on a clock, and runOnce then waits for the next due link
 * and calls it. Most tests use a virtual clock, so waiting only moves a number and the times can
 * be compared exactly. One test runs on the real clock, and the last checks the virtual clock by
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "hostkit/DisplayLink.h"
#include "hostkit/RunLoop.h"
#include "hostkit/SteadyClock.h"
#include "hostkit/VirtualClock.h"

namespace {

TEST(DisplayLinkTest, VirtualClockAdvancesExactlyOneIntervalPerCall)
{
    hostkit::VirtualClock clock;
    hostkit::RunLoop loop(&clock);
    std::vector<int64_t> times;
    hostkit::DisplayLink link([&] { times.push_back(clock.nowMicros()); });
    link.addToRunLoop(loop);
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(loop.runOnce());
    }
    ASSERT_EQ(times.size(), 60u);
    // Frame n falls at n * 1000000 / 60 microseconds, rounded down, so frame 2 is at 33333 and not
    // 2 * 16666. Adding a rounded 16666 each time would put frame 60 at 999960.
    EXPECT_EQ(times[0], 16666);
    EXPECT_EQ(times[1], 33333);
    EXPECT_EQ(times[2], 50000);
    // No drift: sixty frames are one second exactly.
    EXPECT_EQ(times[59], 1000000);
    // The lost fractions come back as an occasional longer step: frame 3 comes 50000 - 33333 =
    // 16667 after frame 2.
    for (size_t i = 1; i < times.size(); ++i) {
        const int64_t step = times[i] - times[i - 1];
        EXPECT_TRUE(step == 16666 || step == 16667) << step;
    }
}

TEST(DisplayLinkTest, FrameIntervalCountsRefreshes)
{
    struct Case {
        int interval;
        int64_t step;
    };
    // The interval counts refreshes of a sixtieth of a second, so 15 gives 250000 microseconds.
    // Zero and negative intervals behave as 1.
    for (const Case& c : {Case{1, 16666}, Case{2, 33333}, Case{15, 250000}, Case{0, 16666}, Case{-3, 16666}}) {
        hostkit::VirtualClock clock;
        hostkit::RunLoop loop(&clock);
        int64_t last = 0;
        hostkit::DisplayLink link([&] { last = clock.nowMicros(); });
        link.setFrameInterval(c.interval);
        link.addToRunLoop(loop);
        loop.runOnce();
        EXPECT_EQ(last, c.step) << "interval " << c.interval;
        EXPECT_GE(link.frameInterval(), 1);
    }
}

TEST(DisplayLinkTest, InvalidatedOrDeletedFromItsOwnCallbackStopsAtOnce)
{
    hostkit::VirtualClock clock;
    hostkit::RunLoop loop(&clock);
    int calls = 0;
    // Declared before the link is made, so that the callback can capture it by reference and reset
    // it later.
    std::unique_ptr<hostkit::DisplayLink> owned;
    owned = std::make_unique<hostkit::DisplayLink>([&] {
        ++calls;
        owned.reset(); // the link deletes itself from inside its call
    });
    owned->addToRunLoop(loop);
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(loop.hasDisplayLinks());
    // With no link left there is nothing to wait for, and runOnce reports this by returning false.
    EXPECT_FALSE(loop.runOnce());

    hostkit::DisplayLink* self = nullptr;
    hostkit::DisplayLink link([&] {
        ++calls;
        self->invalidate();
    });
    self = &link;
    link.addToRunLoop(loop);
    EXPECT_TRUE(loop.runOnce());
    EXPECT_FALSE(link.isValid());
    EXPECT_FALSE(loop.runOnce());
    // The counter carries over from the first half: one call from the deleted link and one from
    // the invalidated link.
    EXPECT_EQ(calls, 2);
}

TEST(DisplayLinkTest, TheEarliestOfTwoLinksFiresFirst)
{
    hostkit::VirtualClock clock;
    hostkit::RunLoop loop(&clock);
    std::vector<char> order;
    hostkit::DisplayLink slow([&] { order.push_back('s'); });
    hostkit::DisplayLink fast([&] { order.push_back('f'); });
    slow.setFrameInterval(2);
    slow.addToRunLoop(loop);
    fast.addToRunLoop(loop);
    // One runOnce makes one callback, even when both links are due at the same moment, so these
    // six calls are four fast and two slow.
    for (int i = 0; i < 6; ++i) {
        loop.runOnce();
    }
    // Fast at 1, 2, 3, 4 refreshes; slow at 2 and 4 (after fast on ties is fine too).
    EXPECT_EQ(std::count(order.begin(), order.end(), 'f'), 4);
    EXPECT_EQ(std::count(order.begin(), order.end(), 's'), 2);
    EXPECT_EQ(order.front(), 'f');
}

TEST(DisplayLinkTest, RealTimeIsPacedAtTheFrameInterval)
{
    hostkit::SteadyClock clock;
    hostkit::RunLoop loop(&clock);
    std::vector<int64_t> times;
    hostkit::DisplayLink link([&] { times.push_back(clock.nowMicros()); });
    // Taken before the link is added, because its first call comes one whole interval after that.
    const int64_t start = clock.nowMicros();
    link.addToRunLoop(loop);
    for (int i = 0; i < 6; ++i) {
        loop.runOnce();
    }
    // Only a lower bound on the time is checked, since a sleep can overrun on a busy machine.
    ASSERT_EQ(times.size(), 6u);
    // Sleeping never returns early: six calls take at least six refreshes.
    EXPECT_GE(times[5] - start, 100000);
}

TEST(DisplayLinkTest, VirtualWallTimeSplitsSecondsAndMicroseconds)
{
    hostkit::VirtualClock clock(2500000);
    int64_t seconds = 0;
    int64_t micros = 0;
    ASSERT_TRUE(clock.wallTime(seconds, micros));
    EXPECT_EQ(seconds, 2);
    EXPECT_EQ(micros, 500000);
    clock.waitUntil(100); // never backwards
    EXPECT_EQ(clock.nowMicros(), 2500000);
}

} // namespace
