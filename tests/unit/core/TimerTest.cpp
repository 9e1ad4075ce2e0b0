/*
 * Steps a Scheduler by fixed amounts of time and checks when its timers call back and with what
 * elapsed time. The first update a timer sees only arms it and adds nothing to its elapsed time,
 * so no firing is expected before step 2. A table covers interval, repeat and delay. The single
 * tests after it cover scheduling a selector twice, pausing, removal and rescheduling from inside
 * a callback, the order among timers, and null arguments.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Probe.h"
#include "engine/core/Scheduler.h"

using engine::ENG_REPEAT_FOREVER;
using engine::Scheduler;
using engine::scheduleSelector;
using testsupport::Probe;

namespace {

// One row holds the arguments for schedule(), the size and number of the steps to run, and the
// firings these must produce.
struct TimerCase {
    // Also becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    float interval;
    // Counts the firings after the first: 0 fires once, 2 fires three times.
    unsigned int repeat;
    // When not zero, this takes the interval's place for the first firing.
    float delay;
    float step;
    int steps;
    // (step number counted from 1, elapsed passed to the selector)
    std::vector<std::pair<int, float>> firings;
    // False for rows whose repeats run out, since the timer then removes itself.
    bool scheduledAfter;
};

class TimerTable : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerTable, FiresOnTheExpectedStepsWithElapsed)
{
    const TimerCase& c = GetParam();
    auto* scheduler = new Scheduler();
    Probe probe;
    std::vector<std::pair<int, float>> firings;
    int step = 0;
    // step is the loop counter below, captured by reference, so each firing notes the step in
    // which it happened.
    probe.onTick = [&](float elapsed) { firings.emplace_back(step, elapsed); };
    scheduler->schedule(scheduleSelector(&Probe::tick), &probe, c.interval, c.repeat, c.delay, false);

    for (step = 1; step <= c.steps; ++step) {
        scheduler->update(c.step);
    }

    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(firings.size(), c.firings.size()) << c.name;
    for (size_t i = 0; i < firings.size(); ++i) {
        EXPECT_EQ(firings[i].first, c.firings[i].first) << c.name << " firing " << i;
        // Adding 0.4 as a float three times need not give exactly 1.2, hence the tolerance.
        EXPECT_NEAR(firings[i].second, c.firings[i].second, 1e-5) << c.name << " firing " << i;
    }
    EXPECT_EQ(scheduler->isScheduled(scheduleSelector(&Probe::tick), &probe), c.scheduledAfter) << c.name;
    scheduler->release();
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerTable,
    ::testing::Values(
        // The first step arms; the fourth reaches 1.2 and fires; elapsed restarts from 0.
        TimerCase{"interval", 1.0f, ENG_REPEAT_FOREVER, 0.0f, 0.4f, 8, {{4, 1.2f}, {7, 1.2f}}, true},
        TimerCase{"interval_zero", 0.0f, ENG_REPEAT_FOREVER, 0.0f, 0.1f, 4, {{2, 0.1f}, {3, 0.1f}, {4, 0.1f}}, true},
        // Repeat 2 fires three times, then the timer removes itself.
        TimerCase{"repeat_two", 1.0f, 2, 0.0f, 1.0f, 8, {{2, 1.0f}, {3, 1.0f}, {4, 1.0f}}, false},
        TimerCase{"one_shot_delay", 0.0f, 0, 2.0f, 0.5f, 10, {{5, 2.0f}}, false},
        // The delay's excess (0.2) is kept; later firings restart from 0.
        TimerCase{"delay_then_forever", 0.5f, ENG_REPEAT_FOREVER, 1.0f, 0.4f, 9,
            {{4, 1.2f}, {5, 0.6f}, {7, 0.8f}, {9, 0.8f}}, true},
        TimerCase{"delay_then_one_repeat", 1.0f, 1, 0.5f, 0.5f, 8, {{2, 0.5f}, {4, 1.0f}}, false}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST(Timer, RescheduleChangesOnlyTheIntervalAndKeepsThePausedState)
{
    auto* scheduler = new Scheduler();
    Probe probe;
    const auto tick = scheduleSelector(&Probe::tick);
    scheduler->schedule(tick, &probe, 1.0f, 1, 0.0f, false);
    // Same selector again: interval 0.5 taken; repeat 1 kept; paused ignored.
    scheduler->schedule(tick, &probe, 0.5f, ENG_REPEAT_FOREVER, 3.0f, true);
    EXPECT_FALSE(scheduler->isTargetPaused(&probe));

    for (int i = 0; i < 6; ++i) {
        scheduler->update(0.5f);
    }
    // One firing plus the kept repeat of 1 makes two. Had the delay of 3.0 been taken, the five
    // steps after arming, 2.5 in all, would not have reached it.
    EXPECT_EQ(probe.values.size(), 2u);
    EXPECT_FALSE(scheduler->isScheduled(tick, &probe));
    scheduler->release();
}

TEST(Timer, PausedFlagOfTheFirstScheduleHoldsForTheTarget)
{
    auto* scheduler = new Scheduler();
    Probe probe;
    scheduler->schedule(scheduleSelector(&Probe::tick), &probe, 0.0f, true);
    // The paused state belongs to the target and not to the single timer, so false here does not
    // set this one running.
    scheduler->schedule(scheduleSelector(&Probe::tock), &probe, 0.0f, false);
    for (int i = 0; i < 3; ++i) {
        scheduler->update(0.1f);
    }
    EXPECT_TRUE(probe.values.empty());
    EXPECT_TRUE(probe.tocks.empty());

    // Steps spent paused do not arm the timers either. If they did, the three steps below would
    // bring three firings instead of two.
    scheduler->resumeTarget(&probe);
    for (int i = 0; i < 3; ++i) {
        scheduler->update(0.1f);
    }
    EXPECT_EQ(probe.values.size(), 2u); // one arming step, then a firing per step
    EXPECT_EQ(probe.tocks.size(), 2u);
    scheduler->release();
}

TEST(Timer, SelectorUnschedulingItselfLetsTheNextTimerOfItsTargetRun)
{
    auto* scheduler = new Scheduler();
    std::vector<std::string> log;
    auto* probe = new Probe("p", &log);
    const auto tick = scheduleSelector(&Probe::tick);
    // Removes the timer that is being called. The walk must then go on with tock, the next timer
    // of the same target.
    probe->onTick = [&](float) { scheduler->unschedule(tick, probe); };
    scheduler->schedule(tick, probe, 0.0f, false);
    scheduler->schedule(scheduleSelector(&Probe::tock), probe, 0.0f, false);

    scheduler->update(0.1f); // arms both
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // The second step brings both calls, the third only tock.
    EXPECT_EQ(log, (std::vector<std::string>{"p", "p.tock", "p.tock"}));
    EXPECT_FALSE(scheduler->isScheduled(tick, probe));
    scheduler->release();
    probe->release();
}

TEST(Timer, SelectorRemovingAllTimersOfItsTargetEndsThatTargetsWalk)
{
    auto* scheduler = new Scheduler();
    std::vector<std::string> log;
    Probe first("a", &log);
    Probe second("b", &log);
    first.onTick = [&](float) { scheduler->unscheduleAllForTarget(&first); };
    scheduler->schedule(scheduleSelector(&Probe::tick), &first, 0.0f, false);
    scheduler->schedule(scheduleSelector(&Probe::tock), &first, 0.0f, false);
    scheduler->schedule(scheduleSelector(&Probe::tick), &second, 0.0f, false);

    scheduler->update(0.1f);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // tock was next in the walk when its target lost all its timers, so "a.tock" must not appear,
    // while the next target still gets its turn in that step and the one after.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_FALSE(scheduler->isScheduled(scheduleSelector(&Probe::tock), &first));
    scheduler->release();
}

TEST(Timer, SelectorThatUnschedulesAndReschedulesItselfKeepsTheNewTimer)
{
    auto* scheduler = new Scheduler();
    Probe probe;
    const auto tick = scheduleSelector(&Probe::tick);
    // Repeat 0: without care the old timer's end-of-repeats cancel would remove the new one.
    probe.onTick = [&](float) {
        // The probe records a call before it runs the hook, so a size of 1 marks the first firing.
        if (probe.values.size() == 1) {
            scheduler->unschedule(tick, &probe);
            scheduler->schedule(tick, &probe, 0.0f, ENG_REPEAT_FOREVER, 0.0f, false);
        }
    };
    scheduler->schedule(tick, &probe, 0.0f, 0, 0.0f, false);
    for (int i = 0; i < 5; ++i) {
        scheduler->update(0.1f);
    }
    EXPECT_TRUE(scheduler->isScheduled(tick, &probe));
    // Fired at step 2; the new timer takes the old one's place in the walk, arms in that
    // same step and fires at 3, 4 and 5.
    EXPECT_EQ(probe.values.size(), 4u);
    scheduler->release();
}

TEST(Timer, TimersRunPerTargetInFirstScheduleOrder)
{
    auto* scheduler = new Scheduler();
    std::vector<std::string> log;
    Probe a("a", &log);
    Probe b("b", &log);
    scheduler->schedule(scheduleSelector(&Probe::tick), &b, 0.0f, false);
    scheduler->schedule(scheduleSelector(&Probe::tock), &a, 0.0f, false);
    scheduler->schedule(scheduleSelector(&Probe::tock), &b, 0.0f, false);
    scheduler->schedule(scheduleSelector(&Probe::tick), &a, 0.0f, false);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // Targets go by their first schedule, b before a, and the timers of one target by the order
    // they were added. So b.tock, scheduled third, runs ahead of a.tock, scheduled second.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "b.tock", "a.tock", "a"}));
    scheduler->release();
}

TEST(Timer, NullTargetOrSelectorIsIgnored)
{
    auto* scheduler = new Scheduler();
    Probe probe;
    scheduler->schedule(nullptr, &probe, 0.0f, false);
    scheduler->schedule(scheduleSelector(&Probe::tick), nullptr, 0.0f, false);
    scheduler->unschedule(nullptr, &probe);
    scheduler->unschedule(scheduleSelector(&Probe::tick), nullptr);
    // Two steps, because a timer stored by mistake would only be armed in the first and show
    // itself in the second.
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_FALSE(scheduler->isScheduled(nullptr, &probe));
    EXPECT_TRUE(probe.values.empty());
    scheduler->release();
}

} // namespace
