/*
 * Pins down when interval actions and their composites deliver updates. Actions are started and
 * stepped by hand with chosen deltas, while recording actions and callbacks write their start,
 * time and stop entries to a log that the tests compare in order. The first step after a start
 * delivers time 0 and ignores its delta, so most runs begin with a throwaway step of 0 before the
 * deltas that matter. The tests cover sequences, spawns and both kinds of repeat, including large
 * steps, running backwards, reversing, cloning and null-terminated lists.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "RecordingAction.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/ExtraAction.h"
#include "engine/scene/Repeat.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Spawn.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::FiniteTimeAction;
using engine::Repeat;
using engine::RepeatForever;
using engine::Sequence;
using engine::Spawn;
using testsupport::RecordingAction;
using Log = std::vector<std::string>;

namespace {

class IntervalTimingTest : public ::testing::Test {
protected:
    // Created actions belong to the pool; destroying the stack frees them between tests.
    void TearDown() override { engine::ReleasePoolStack::destroyInstance(); }

    // Starts the action as the manager would, then steps it once per dt.
    static void run(engine::Action* action, std::initializer_list<float> steps)
    {
        action->startWithTarget(nullptr);
        for (float dt : steps) {
            action->step(dt);
        }
    }

    // The callback keeps the log pointer and its own copy of the text, so the log must outlive the
    // action.
    CallFunc* logCall(Log* log, const std::string& text)
    {
        return CallFunc::create([log, text] { log->push_back(text); });
    }

    Log log;
};

TEST_F(IntervalTimingTest, FirstStepDeliversTimeZeroAndDropsItsDelta)
{
    auto* action = RecordingAction::create(1.0f, &log, "a");
    run(action, {0.5f, 0.5f});
    // Two steps of 0.5 reach only half of the duration, because the first one just sets the clock
    // to zero.
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 0.5"}));
    EXPECT_FALSE(action->isDone());
    action->step(0.5f);
    EXPECT_EQ(log.back(), "a 1");
    EXPECT_TRUE(action->isDone());
}

TEST_F(IntervalTimingTest, ZeroAndNegativeDurationsTakeOneStepToFinish)
{
    for (float duration : {0.0f, -2.0f}) {
        log.clear();
        auto* action = RecordingAction::create(duration, &log, "a");
        // Zero and negative durations become the smallest float step above 1, which keeps the
        // division of elapsed time by duration defined. The first step still delivers 0, and the
        // next one overshoots to 1.
        EXPECT_EQ(action->getDuration(), FLT_EPSILON);
        run(action, {0.016f});
        EXPECT_EQ(log.back(), "a 0");
        EXPECT_FALSE(action->isDone());
        action->step(0.016f);
        EXPECT_EQ(log.back(), "a 1");
        EXPECT_TRUE(action->isDone());
    }
    EXPECT_EQ(DelayTime::create(0.0f)->getDuration(), FLT_EPSILON);
}

TEST_F(IntervalTimingTest, SequenceRunsTheCallbackRightAfterTheMoveEnds)
{
    auto* sequence = Sequence::create(RecordingAction::create(1.0f, &log, "move"), logCall(&log, "call"), nullptr);
    ASSERT_NE(sequence, nullptr);
    run(sequence, {0.0f, 0.5f});
    EXPECT_EQ(log, (Log{"move start", "move 0", "move 0.5"}));
    sequence->step(0.5f);
    // The step that completes the move also stops it and fires the callback, in that order,
    // without waiting for another frame.
    EXPECT_EQ(log, (Log{"move start", "move 0", "move 0.5", "move 1", "move stop", "call"}));
    EXPECT_TRUE(sequence->isDone());
}

TEST_F(IntervalTimingTest, SequenceStartingWithACallbackRunsItInTheFirstStep)
{
    auto* sequence = Sequence::create(logCall(&log, "call"), RecordingAction::create(1.0f, &log, "move"));
    run(sequence, {0.3f});
    // An instant first child takes no share of the time, so the first step runs the callback and
    // goes on to start the move.
    EXPECT_EQ(log, (Log{"call", "move start", "move 0"}));
    sequence->step(1.0f);
    EXPECT_EQ(log.back(), "move 1");
    // Later steps must not fire the callback again.
    EXPECT_EQ(std::count(log.begin(), log.end(), "call"), 1);
}

TEST_F(IntervalTimingTest, SequenceOfTwoInstantsRunsBothInTheFirstStep)
{
    auto* sequence = Sequence::create(logCall(&log, "one"), logCall(&log, "two"));
    EXPECT_EQ(sequence->getDuration(), FLT_EPSILON);
    run(sequence, {0.016f});
    EXPECT_EQ(log, (Log{"one", "two"}));
    // Both callbacks have fired, but the first step left the elapsed time at 0, so the sequence
    // needs one more step to count as done. That step must not repeat them.
    EXPECT_FALSE(sequence->isDone());
    sequence->step(0.016f);
    EXPECT_EQ(log, (Log{"one", "two"}));
    EXPECT_TRUE(sequence->isDone());
}

TEST_F(IntervalTimingTest, SequenceListAndVectorForms)
{
    auto* single = Sequence::create(DelayTime::create(2.0f), nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_FLOAT_EQ(single->getDuration(), 2.0f);

    EXPECT_EQ(Sequence::create(nullptr), nullptr);
    EXPECT_EQ(Sequence::create(engine::Vector<FiniteTimeAction*>()), nullptr);
    EXPECT_EQ(Spawn::create(engine::Vector<FiniteTimeAction*>()), nullptr);

    engine::Vector<FiniteTimeAction*> three{DelayTime::create(1.0f), DelayTime::create(2.0f), DelayTime::create(3.0f)};
    // The same three delays add up to 1 + 2 + 3 = 6 in a sequence, while a spawn lasts as long as
    // its longest child, 3.
    EXPECT_FLOAT_EQ(Sequence::create(three)->getDuration(), 6.0f);
    EXPECT_FLOAT_EQ(Spawn::create(three)->getDuration(), 3.0f);
    EXPECT_FLOAT_EQ(Spawn::create(DelayTime::create(4.0f), nullptr)->getDuration(), 4.0f);

    // A longer list is a left-leaning chain of pairs: an instant pair runs per step.
    auto* chain =
        Sequence::create(logCall(&log, "1"), logCall(&log, "2"), logCall(&log, "3"), logCall(&log, "4"), nullptr);
    run(chain, {0.0f});
    EXPECT_EQ(log, (Log{"1", "2"}));
    // The whole chain lasts only a tiny fraction of a second, so this step jumps to its end and
    // has to run the callbacks that are left.
    chain->step(0.1f);
    EXPECT_EQ(log, (Log{"1", "2", "3", "4"}));
    EXPECT_TRUE(chain->isDone());
}

TEST_F(IntervalTimingTest, ListFormsEndAtTheFirstNull)
{
    auto* one = DelayTime::create(1.0f);
    auto* two = DelayTime::create(2.0f);
    // Null first: no action at all, whatever follows.
    EXPECT_EQ(Sequence::create(nullptr, one, two), nullptr);
    EXPECT_EQ(Spawn::create(nullptr, one, two), nullptr);

    // Whatever follows the first null is not part of the list.
    auto* sequence = Sequence::create(one, nullptr, two);
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.0f);
    auto* spawn = Spawn::create(two, nullptr, DelayTime::create(5.0f));
    ASSERT_NE(spawn, nullptr);
    // The delay of 5 after the null would have made the spawn last 5 if it had been counted.
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2.0f);
}

TEST_F(IntervalTimingTest, LargeStepFinishesTheFirstChildBeforeTheSecondStarts)
{
    auto* sequence =
        Sequence::create(RecordingAction::create(1.0f, &log, "a"), RecordingAction::create(1.0f, &log, "b"));
    run(sequence, {0.0f, 1.5f});
    // The step lands at 1.5 of 2 seconds. The first child still gets its final 1 and its stop, and
    // the second starts directly at 0.5 without an update at 0.
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 1", "a stop", "b start", "b 0.5"}));
    sequence->step(1.0f);
    // Stopping the sequence reaches the child that played last; the first was already stopped at
    // the changeover.
    sequence->stop();
    EXPECT_EQ(log.back(), "b stop");
}

TEST_F(IntervalTimingTest, SequenceGoingBackResetsTheSecondChild)
{
    auto* sequence =
        Sequence::create(RecordingAction::create(1.0f, &log, "a"), RecordingAction::create(1.0f, &log, "b"));
    sequence->startWithTarget(nullptr);
    sequence->update(0.75f);
    log.clear();
    // The halfway point divides the children, so 0.75 was the middle of b and 0.25 is the middle
    // of a. Going back resets b to 0 and stops it before a is started again.
    sequence->update(0.25f);
    EXPECT_EQ(log, (Log{"b 0", "b stop", "a start", "a 0.5"}));
}

TEST_F(IntervalTimingTest, ReverseAndCloneOfComposites)
{
    auto* sequence =
        Sequence::create(RecordingAction::create(1.0f, &log, "a"), RecordingAction::create(1.0f, &log, "b"));
    run(sequence->reverse(), {0.0f, 2.0f});
    // The reverse swaps the order and reverses each child. The last child has no stop entry
    // because finishing does not stop it; that needs a call to stop().
    EXPECT_EQ(log, (Log{"b' start", "b' 0", "b' 1", "b' stop", "a' start", "a' 1"}));

    log.clear();
    auto* copy = sequence->clone();
    EXPECT_NE(copy, sequence);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    run(copy, {0.0f});
    // The copy plays from the beginning with its own state, although the original had not been run
    // itself.
    EXPECT_EQ(log, (Log{"a start", "a 0"}));
}

TEST_F(IntervalTimingTest, SpawnPadsTheShorterChildAndReversesThePadding)
{
    auto* spawn =
        Spawn::create(RecordingAction::create(2.0f, &log, "move"), RecordingAction::create(1.0f, &log, "fade"));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2.0f);
    run(spawn, {0.0f, 1.0f});
    // The fade sits in a Sequence with its padding, so it starts at its first update.
    EXPECT_EQ(log, (Log{"move start", "move 0", "fade start", "fade 0", "move 0.5", "fade 1", "fade stop"}));

    // In the reverse the fade plays in the second second.
    log.clear();
    run(spawn->reverse(), {0.0f, 0.5f});
    // The padding comes first in the reverse, so after 0.5 seconds the fade has not yet started.
    EXPECT_EQ(log, (Log{"move' start", "move' 0", "move' 0.25"}));
    log.clear();
    run(spawn->reverse(), {0.0f, 1.5f});
    // At 1.5 seconds the fade is 0.5 seconds into its own second.
    EXPECT_EQ(log.back(), "fade' 0.5");
}

TEST_F(IntervalTimingTest, RepeatForeverCarriesTheSurplusIntoTheNextCycle)
{
    int calls = 0;
    std::vector<int> firedAt;
    auto* forever =
        RepeatForever::create(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { ++calls; })));
    forever->startWithTarget(nullptr);
    for (int stepIndex = 0; stepIndex < 12; ++stepIndex) {
        const int before = calls;
        // The first step counts as 0, so the elapsed time at step k is 0.375k. The whole seconds
        // are reached at 1.125, 2.25, 3.0 and 4.125, which are steps 3, 6, 8 and 11. If the
        // surplus were dropped at each cycle's end, the gaps would all be 3 steps.
        forever->step(0.375f);
        if (calls != before) {
            firedAt.push_back(stepIndex);
        }
    }
    EXPECT_EQ(firedAt, (std::vector<int>{3, 6, 8, 11}));
    EXPECT_FALSE(forever->isDone());
}

TEST_F(IntervalTimingTest, RepeatForeverReducesASurplusLongerThanACycle)
{
    int calls = 0;
    auto* forever =
        RepeatForever::create(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { ++calls; })));
    run(forever, {0.0f, 3.5f});
    // The step ends one cycle with 2.5 seconds left over. The two whole cycles in that surplus are
    // skipped without firing, and 0.5 is carried on. Adding 0.4 gives 0.9, and the last 0.1
    // completes the second cycle.
    EXPECT_EQ(calls, 1);
    forever->step(0.4f);
    EXPECT_EQ(calls, 1);
    forever->step(0.1f);
    EXPECT_EQ(calls, 2);
}

TEST_F(IntervalTimingTest, StoppingRepeatForeverLeavesItsInnerActionAndRestartRestartsIt)
{
    auto* forever = RepeatForever::create(RecordingAction::create(1.0f, &log, "a"));
    run(forever, {0.0f, 0.5f});
    forever->stop();
    // There is no "a stop" entry: stopping the repeat does not pass the call on. Starting it again
    // does start the inner action afresh.
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 0.5"}));
    run(forever, {0.0f});
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 0.5", "a start", "a 0"}));
}

TEST_F(IntervalTimingTest, RepeatPlaysEachCycleToItsEnd)
{
    auto* repeat = Repeat::create(RecordingAction::create(1.0f, &log, "a"), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3.0f);
    run(repeat, {0.0f, 0.5f, 1.0f});
    // At 1.5 seconds the first cycle is brought to 1 and stopped, and the second starts straight
    // at 0.5.
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 0.5", "a 1", "a stop", "a start", "a 0.5"}));
    // This step runs past the end from the middle of the second cycle. The cycles it jumps over
    // are still finished one by one, so three final updates and three starts are counted.
    repeat->step(2.5f);
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(std::count(log.begin(), log.end(), "a 1"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a start"), 3);
    EXPECT_EQ(log.back(), "a stop");

    int calls = 0;
    auto* instant = Repeat::create(CallFunc::create([&] { ++calls; }), 3);
    run(instant, {0.0f});
    // An instant inner action does not fire at time 0; the next step passes the end of the tiny
    // total duration and makes up for the three calls at once.
    EXPECT_EQ(calls, 0);
    instant->step(0.1f);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(instant->isDone());
}

} // namespace
