/*
 * Drives a Scheduler one step at a time and compares the order in which it calls its targets. In
 * the fixture's tests the Probes write to one shared log, which step() empties, fills through
 * update() and returns, so an expected list holds the calls of that step alone. The tests pin
 * updates in ascending priority ahead of timers and queued functions, and what happens when a
 * callback registers, removes or pauses targets while the step is still walking them. The two
 * lifetime tests at the end stay off the fixture because they release the Scheduler themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/Scheduler.h"

using engine::Scheduler;
using engine::scheduleSelector;
using testsupport::Probe;

namespace {

using Log = std::vector<std::string>;

// SetUp's new leaves a reference count of one and TearDown gives that reference up, so a test
// built on this fixture must not release the Scheduler itself.
class PerFrame : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override { scheduler->release(); }

    // A step's log, cleared before the step.
    Log step(float dt = 1.0f / 60)
    {
        log.clear();
        scheduler->update(dt);
        return log;
    }

    Scheduler* scheduler = nullptr;
    // The Probes append through this vector's address. As a fixture member it outlives the ones a
    // test body declares.
    Log log;
};

TEST_F(PerFrame, ActionManagerSlotThenNegativeZeroPositive)
{
    Probe actions("AM", &log);
    Probe plus("+3", &log);
    Probe a("a", &log);
    Probe x("x", &log);
    Probe y("y", &log);
    Probe b("b", &log);
    scheduler->scheduleUpdate(&actions, INT_MIN, false);
    scheduler->scheduleUpdate(&plus, 3, false);
    scheduler->scheduleUpdate(&a, 0, false);
    scheduler->scheduleUpdate(&x, -5, false);
    scheduler->scheduleUpdate(&y, -5, false);
    scheduler->scheduleUpdate(&b, 0, false);

    // "+3" is registered second yet runs last. Equal priorities keep their registration order, so
    // x comes before y and a before b.
    const Log expected{"AM", "x", "y", "a", "b", "+3"};
    EXPECT_EQ(step(), expected);
    // A second step shows that walking the entries does not reorder them.
    EXPECT_EQ(step(), expected);
}

TEST_F(PerFrame, ActionManagerRegisteredLastStillRunsFirst)
{
    Probe low("-1000", &log);
    Probe actions("AM", &log);
    scheduler->scheduleUpdate(&low, -1000, false);
    // INT_MIN is the smallest int, so no other priority can sort ahead of it.
    scheduler->scheduleUpdate(&actions, INT_MIN, false);
    EXPECT_EQ(step(), (Log{"AM", "-1000"}));
}

TEST_F(PerFrame, UpdatesRunBeforeTimersAndReceiveTheScaledDelta)
{
    Probe ticker("timer", &log);
    Probe updater("update", &log);
    scheduler->schedule(scheduleSelector(&Probe::tick), &ticker, 0.0f, false);
    scheduler->scheduleUpdate(&updater, 0, false);
    scheduler->setTimeScale(2.0f);
    step(0.25f); // arms the timer
    EXPECT_EQ(step(0.25f), (Log{"update", "timer"}));
    // Time scale 2 turns each 0.25 into 0.5. The values pile up over both steps, since step()
    // clears only the log: the updater has two, the timer one, because its first step passed
    // without a call.
    EXPECT_EQ(updater.values, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(ticker.values, (std::vector<float>{0.5f}));
}

TEST_F(PerFrame, UpdateUnschedulingItsOwnTargetIsNotCalledAgain)
{
    Probe self("self", &log);
    Probe after("after", &log);
    // The hook removes the entry that is being called at that moment. The walk must still find its
    // way to "after" in the same step.
    self.onUpdate = [&](float) { scheduler->unscheduleAllForTarget(&self); };
    scheduler->scheduleUpdate(&self, 0, false);
    scheduler->scheduleUpdate(&after, 0, false);
    EXPECT_EQ(step(), (Log{"self", "after"}));
    EXPECT_EQ(step(), (Log{"after"}));
    EXPECT_EQ(step(), (Log{"after"}));
}

TEST_F(PerFrame, UnscheduledEarlierInAStepIsSkippedThenReRegisteringRevivesIt)
{
    Probe remover("remover", &log);
    Probe victim("victim", &log);
    Probe reviver("reviver", &log);
    remover.onUpdate = [&](float) { scheduler->unscheduleUpdate(&victim); };
    int revivals = 0;
    reviver.onUpdate = [&](float) {
        // Only the first call registers the victim again, so the second step checks that
        // registration undisturbed.
        if (revivals++ == 0) {
            // At priority 5 the victim would come after the reviver and still run in this step. It
            // comes back with its old priority 0 instead, a place the walk has already passed.
            scheduler->scheduleUpdate(&victim, 5, false);
        }
    };
    scheduler->scheduleUpdate(&remover, -1, false);
    scheduler->scheduleUpdate(&victim, 0, false);
    scheduler->scheduleUpdate(&reviver, 1, false);

    EXPECT_EQ(step(), (Log{"remover", "reviver"}));
    // Otherwise the remover would unschedule the victim again just before its turn.
    remover.onUpdate = nullptr;
    // Revived during the step: still registered, at its old priority 0.
    EXPECT_EQ(step(), (Log{"remover", "victim", "reviver"}));
}

TEST_F(PerFrame, PriorityChangeMovesOutsideAStepButNotInsideOne)
{
    Probe a("a", &log);
    Probe b("b", &log);
    scheduler->scheduleUpdate(&a, 0, false);
    scheduler->scheduleUpdate(&b, 0, false);
    // Scheduling a registered target again changes its entry rather than adding another: a leaves
    // its place before b and goes behind it, and is still called once per step.
    scheduler->scheduleUpdate(&a, 2, false);
    EXPECT_EQ(step(), (Log{"b", "a"}));

    // Inside a step: priority kept, paused flag taken.
    b.onUpdate = [&](float) { scheduler->scheduleUpdate(&a, -2, true); };
    // b runs before a, so the paused flag set from b's hook already holds a back in this same
    // step.
    EXPECT_EQ(step(), (Log{"b"}));
    b.onUpdate = nullptr;
    EXPECT_TRUE(scheduler->isTargetPaused(&a));
    scheduler->resumeTarget(&a);
    // Had the -2 been taken, a would now run before b.
    EXPECT_EQ(step(), (Log{"b", "a"}));
}

// An update registered during a step runs in that step when it lands after the running
// update, and from the next step when it lands before it.
TEST_F(PerFrame, RegisteredDuringAStepRunsThisStepOnlyWhenAfterTheRunningUpdate)
{
    Probe host("host", &log);
    Probe late("late", &log);
    Probe later("later", &log);
    Probe early("early", &log);
    host.onUpdate = [&](float) {
        scheduler->scheduleUpdate(&late, 0, false); // appended right after host, the last entry
        scheduler->scheduleUpdate(&later, 4, false);
        scheduler->scheduleUpdate(&early, -4, false);
    };
    scheduler->scheduleUpdate(&host, 0, false);

    EXPECT_EQ(step(), (Log{"host", "late", "later"}));
    // The hook would otherwise schedule the three probes again in the next step.
    host.onUpdate = nullptr;
    EXPECT_EQ(step(), (Log{"early", "host", "late", "later"}));
}

TEST_F(PerFrame, PauseWithoutRegistrationIsForgotten)
{
    Probe probe("p", &log);
    // Pausing a target that has no entry stores nothing, so the registration that follows starts
    // out running.
    scheduler->pauseTarget(&probe);
    EXPECT_FALSE(scheduler->isTargetPaused(&probe));
    scheduler->scheduleUpdate(&probe, 0, false);
    EXPECT_EQ(step(), (Log{"p"}));
    scheduler->pauseTarget(&probe);
    EXPECT_EQ(step(), Log{});
    scheduler->resumeTarget(&probe);
    EXPECT_EQ(step(), (Log{"p"}));
}

TEST_F(PerFrame, PauseAllWithMinPriorityAndResume)
{
    Probe negative("neg", &log);
    Probe zero("zero", &log);
    Probe positive("pos", &log);
    Probe timed("timed", &log);
    scheduler->scheduleUpdate(&negative, -1, false);
    scheduler->scheduleUpdate(&zero, 0, false);
    scheduler->scheduleUpdate(&positive, 1, false);
    scheduler->schedule(scheduleSelector(&Probe::tick), &timed, 0.0f, false);
    step(); // arms the timer

    // Minimum 0 takes in zero and pos but not neg at -1. The timer's target has no update priority
    // and is paused all the same, which makes three.
    const std::vector<void*> paused = scheduler->pauseAllTargetsWithMinPriority(0);
    EXPECT_EQ(paused.size(), 3u);
    EXPECT_EQ(step(), (Log{"neg"}));

    scheduler->resumeTargets(paused);
    // The timer was armed before the pause and keeps that state, so it fires in the first step
    // after resuming.
    EXPECT_EQ(step(), (Log{"neg", "zero", "pos", "timed"}));

    const std::vector<void*> all = scheduler->pauseAllTargets();
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(step(), Log{});
}

TEST_F(PerFrame, UnscheduleAllWithMinPriorityKeepsLowerUpdates)
{
    Probe actions("AM", &log);
    Probe zero("zero", &log);
    Probe positive("pos", &log);
    Probe timed("timed", &log);
    scheduler->scheduleUpdate(&actions, INT_MIN, false);
    scheduler->scheduleUpdate(&zero, 0, false);
    scheduler->scheduleUpdate(&positive, 1, false);
    scheduler->schedule(scheduleSelector(&Probe::tick), &timed, 0.0f, false);
    step();

    // Minimum 1 removes pos and leaves zero at 0 and AM at INT_MIN. The timer goes as well,
    // although it has no priority.
    scheduler->unscheduleAllWithMinPriority(1);
    EXPECT_EQ(step(), (Log{"AM", "zero"}));
    EXPECT_FALSE(scheduler->isScheduled(scheduleSelector(&Probe::tick), &timed));

    scheduler->unscheduleAll();
    EXPECT_EQ(step(), Log{});
}

TEST_F(PerFrame, UnscheduleAllInsideAStepTakesEffectAtOnceForLaterUpdates)
{
    Probe first("first", &log);
    Probe second("second", &log);
    Probe timed("timed", &log);
    first.onUpdate = [&](float) { scheduler->unscheduleAll(); };
    scheduler->scheduleUpdate(&first, 0, false);
    scheduler->scheduleUpdate(&second, 0, false);
    scheduler->schedule(scheduleSelector(&Probe::tick), &timed, 0.0f, false);
    EXPECT_EQ(step(), (Log{"first"}));
    // The timer would only have been armed in the first step, so its removal shows here, where it
    // would have fired.
    EXPECT_EQ(step(), Log{});
}

TEST_F(PerFrame, QueuedFunctionsRunLastAndThoseTheyQueueRunNextStep)
{
    Probe updater("update", &log);
    scheduler->scheduleUpdate(&updater, 0, false);
    scheduler->performFunctionInMainThread([&] {
        log.push_back("queued1");
        // Queued while the queue is being worked through, so it waits for the next step. A
        // function that queues itself again can therefore not keep one step going for ever.
        scheduler->performFunctionInMainThread([&] { log.push_back("nested"); });
    });
    scheduler->performFunctionInMainThread([&] { log.push_back("queued2"); });
    scheduler->performFunctionInMainThread(nullptr); // ignored

    EXPECT_EQ(step(), (Log{"update", "queued1", "queued2"}));
    EXPECT_EQ(step(), (Log{"update", "nested"}));
    EXPECT_EQ(step(), (Log{"update"}));
}

TEST(SchedulerLifetime, DestroyingTheSchedulerDropsQueuedFunctionsAndRegistrations)
{
    auto* scheduler = new Scheduler();
    Probe probe;
    // The queued lambda keeps a copy of this pointer. The use count thus tells whether the
    // function still exists, 2 while queued and 1 once destroyed, and the int tells whether it
    // ever ran.
    auto token = std::make_shared<int>(0);
    scheduler->scheduleUpdate(&probe, 3, false);
    scheduler->schedule(scheduleSelector(&Probe::tick), &probe, 1.0f, false);
    scheduler->performFunctionInMainThread([token] { ++*token; });
    EXPECT_EQ(token.use_count(), 2);
    scheduler->release(); // LeakSanitizer reports any entry or timer left behind
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(*token, 0);
}

// The owner lets go from inside the step (the Director going away): the step ends without
// calling anything more and the Scheduler goes when it returns. AddressSanitizer reports
// any entry, timer or element touched after that; LeakSanitizer any left behind.
TEST(SchedulerLifetime, LastReleaseInsideItsOwnStep)
{
    enum class From { Update, Timer };
    for (From from : {From::Update, From::Timer}) {
        SCOPED_TRACE(from == From::Update ? "update" : "timer");
        auto* scheduler = new Scheduler();
        Log log;
        Probe owner("owner", &log);
        Probe laterUpdate("laterUpdate", &log);
        Probe timed("timed", &log);
        Probe laterTimer("laterTimer", &log);
        // Gives up the reference that new returned, while update() is still on the call stack.
        auto letGo = [&](float) { scheduler->release(); };
        if (from == From::Update) {
            owner.onUpdate = letGo;
            scheduler->scheduleUpdate(&owner, 0, false);
        } else {
            owner.onTick = letGo;
            scheduler->schedule(scheduleSelector(&Probe::tick), &owner, 0.0f, false);
        }
        scheduler->scheduleUpdate(&laterUpdate, 1, false);
        // A second timer on the releasing target shows that its own remaining timers are skipped
        // too, and not just those of other targets.
        scheduler->schedule(scheduleSelector(&Probe::tock), &owner, 0.0f, false);
        scheduler->schedule(scheduleSelector(&Probe::tick), &laterTimer, 0.0f, false);
        // Timers need one step to arm before the owner's can fire. In the update case such a step
        // would already trigger the release.
        if (from == From::Timer) {
            scheduler->update(0.1f); // arms the timers
            log.clear();
        }
        auto token = std::make_shared<int>(0);
        // Queued after the arming step, which would otherwise run the function and spoil both
        // token checks.
        scheduler->performFunctionInMainThread([token] { ++*token; });

        scheduler->update(0.1f);
        // Updates run before timers, so only the releasing call itself ends the step.
        EXPECT_EQ(log, (from == From::Update ? Log{"owner"} : Log{"laterUpdate", "owner"}));
        EXPECT_EQ(*token, 0);
        EXPECT_EQ(token.use_count(), 1);
    }
}

} // namespace
