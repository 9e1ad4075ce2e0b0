/*
 * Checks when an armature's movements raise START, COMPLETE and LOOP_COMPLETE, and how speed,
 * lists, seeking and listeners affect playback. SetUp loads one armature, "hero", whose movements
 * differ in length, blend and looping, then attaches a log that collects its events as text. A
 * test starts a movement, advances it through eventsOver or armature->update, and compares the log
 * or the animation's state. Events raised inside play reach the log before the first update, so
 * they appear in log.events but not in the timeline that eventsOver returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/editor-data/Bone.h"
#include "engine/editor-data/Tween.h"
#include "engine/scene/Node.h"
#include "tests/render/editor-data/ArmatureRenderTest.h"

namespace {

using armaturetest::MovementLog;
using editor::Armature;

// Returns a complete JSON array holding one track, for "body", so the result can stand directly
// after "mov_bone_data".
std::string track(const std::string& frames)
{
    return R"([{"name": "body", "frame_data": [)" + frames + "]}]";
}

class ArmatureAnimationTest : public armaturetest::ArmatureRenderTest {
protected:
    void SetUp() override
    {
        ArmatureRenderTest::SetUp();
        const std::string frames = track(R"({"fi": 0}, {"fi": 29, "x": 29})");
        // The order of the movements matters, because playWithIndexes addresses them by position
        // from 0: "long" is index 4, the last one.
        load(armaturetest::armatureFile("hero", armaturetest::spriteBone("body", {"red.png"}),
            R"({"name": "once", "dr": 30, "to": 5, "lp": false, "mov_bone_data": )" + frames + R"(},
               {"name": "cycle", "dr": 10, "to": 2, "lp": true, "mov_bone_data": )"
                + frames + R"(},
               {"name": "still", "dr": 0, "mov_bone_data": )"
                + track(R"({"fi": 0, "x": 7})") + R"(},
               {"name": "half", "dr": 30, "sc": 0.5, "lp": false, "mov_bone_data": )"
                + frames + R"(},
               {"name": "long", "dr": 21, "to": 0, "lp": false, "mov_bone_data": )"
                + frames + "}"));
        armature = Armature::create("hero");
        // create hands out a reference that the pool drops later, so the fixture takes its own and
        // gives it back in TearDown, before the base fixture closes down.
        armature->retain();
        log.attach(armature);
    }

    void TearDown() override
    {
        armature->release();
        ArmatureRenderTest::TearDown();
    }

    // The update (counted from 1) after which each event arrived.
    std::vector<std::string> eventsOver(int updates)
    {
        std::vector<std::string> timeline;
        for (int i = 1; i <= updates; ++i) {
            // Only entries added by this one step are copied, so events already in the log are
            // left out and two events of one update get the same number.
            const size_t before = log.events.size();
            step(armature);
            for (size_t e = before; e < log.events.size(); ++e) {
                timeline.push_back(std::to_string(i) + " " + log.events[e]);
            }
        }
        return timeline;
    }

    Armature* armature = nullptr;
    // Filled by the listener that SetUp attaches. Each test has a fresh fixture, so the log starts
    // empty.
    MovementLog log;
};

TEST_F(ArmatureAnimationTest, AOnceMovementStartsAfterItsBlendAndCompletesOnce)
{
    armature->getAnimation()->play("once");
    EXPECT_TRUE(log.events.empty());
    // "once" blends for 5 updates and then runs for 30, so COMPLETE comes at 5 + 30 = 35. The 25
    // updates after that would reveal a second one.
    EXPECT_EQ(eventsOver(60), (std::vector<std::string>{"5 START:once", "35 COMPLETE:once"}));
    EXPECT_TRUE(armature->getAnimation()->isComplete());
}

TEST_F(ArmatureAnimationTest, WithoutBlendTheStartArrivesInsidePlay)
{
    // The second argument replaces the movement's own blend of 5. With 0 there is nothing to wait
    // for, so START is raised before play returns and COMPLETE moves from update 35 to 30.
    armature->getAnimation()->play("once", 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"START:once"}));
    log.events.clear();
    EXPECT_EQ(eventsOver(40), (std::vector<std::string>{"30 COMPLETE:once"}));
}

TEST_F(ArmatureAnimationTest, ALoopingMovementReportsEveryPassAndNeverCompletes)
{
    armature->getAnimation()->play("cycle");
    // The blend of 2 is paid once. Passes of 10 then end at 2 + 10 = 12, 22 and 32, with no new
    // START between them.
    EXPECT_EQ(eventsOver(32),
        (std::vector<std::string>{"2 START:cycle", "12 LOOP_COMPLETE:cycle", "22 LOOP_COMPLETE:cycle",
            "32 LOOP_COMPLETE:cycle"}));
}

TEST_F(ArmatureAnimationTest, TheLoopArgumentOverridesTheMovement)
{
    // A third argument of 0 turns looping off although the movement has "lp": true. The 30 updates
    // would hold three passes, yet only the first one ends, with COMPLETE.
    armature->getAnimation()->play("cycle", 0, 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"START:cycle"}));
    EXPECT_EQ(eventsOver(30), (std::vector<std::string>{"10 COMPLETE:cycle"}));
}

TEST_F(ArmatureAnimationTest, AStillMovementShowsItsPoseAndRaisesNothing)
{
    armature->getAnimation()->play("still");
    // The pose is read before the first update, so play itself has to apply the key frame of a
    // movement whose length is 0.
    EXPECT_FLOAT_EQ(armature->getBone("body")->getTweenData()->x, 7.0f);
    EXPECT_TRUE(eventsOver(10).empty());
}

TEST_F(ArmatureAnimationTest, StalledFramesDoNotAdvanceAndSpeedScalesFrames)
{
    editor::ArmatureAnimation* animation = armature->getAnimation();
    animation->play("long", 0);
    // At 60 frames a second 1.5 s would be 90 frames. The whole step is dropped instead of being
    // cut to a smaller one, so the frame stays 0.
    armature->update(1.5f);
    EXPECT_FLOAT_EQ(animation->getCurrentFrame(), 0.0f);
    animation->setSpeedScale(2.0f);
    armature->update(0.125f);
    EXPECT_NEAR(animation->getCurrentFrame(), 15.0f, 1e-4f) << "0.125 s at speed 2 is 15 frames";
}

TEST_F(ArmatureAnimationTest, SpeedTimesMovementScaleReachesEveryTween)
{
    editor::ArmatureAnimation* animation = armature->getAnimation();
    animation->play("half");
    EXPECT_FLOAT_EQ(animation->getProcessScale(), 0.5f);
    // The process scale is the product of both factors: 1 x 0.5 = 0.5 after play, then 2 x 0.5 =
    // 1. The setter passes it on to the bone's tween at once, without an update.
    animation->setSpeedScale(2.0f);
    EXPECT_FLOAT_EQ(animation->getProcessScale(), 1.0f);
    EXPECT_FLOAT_EQ(armature->getBone("body")->getTween()->getProcessScale(), 1.0f);
}

TEST_F(ArmatureAnimationTest, AListPlaysEachMovementOnceInOrder)
{
    armature->getAnimation()->playWithNames({"long", "once", "long"}, 0, false);
    // The list needs 21 + 30 + 21 = 72 updates, so 120 leave room for a repeat that would show up
    // as a fourth COMPLETE.
    eventsOver(120);
    std::vector<std::string> completes;
    for (const std::string& event : log.events) {
        // rfind with position 0 is a prefix test, so LOOP_COMPLETE entries would not be counted.
        if (event.rfind("COMPLETE", 0) == 0) {
            completes.push_back(event);
        }
    }
    EXPECT_EQ(completes, (std::vector<std::string>{"COMPLETE:long", "COMPLETE:once", "COMPLETE:long"}));
    EXPECT_TRUE(armature->getAnimation()->isComplete());
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "long");

    log.events.clear();
    // Index 9 lies past the five movements. It does not stop the list from starting with index 4,
    // whose START arrives inside the call because the blend is 0.
    armature->getAnimation()->playWithIndexes({4, 9}, 0, false);
    EXPECT_EQ(log.events.front(), "START:long");
}

TEST_F(ArmatureAnimationTest, GoingToAFrameSetsThePercentWithinTheMovement)
{
    editor::ArmatureAnimation* animation = armature->getAnimation();
    animation->gotoAndPlay(3);
    EXPECT_FALSE(animation->isPlaying()) << "nothing was played yet";
    animation->play("long", 0);
    animation->gotoAndPlay(10);
    // The percent is measured against the last frame index: 10 / (21 - 1) = 0.5.
    EXPECT_FLOAT_EQ(animation->getCurrentPercent(), 0.5f);
    // The frames of "long" run from 0 to 20, so 21 is out of range and the percent stays where the
    // previous call put it.
    animation->gotoAndPlay(21);
    EXPECT_FLOAT_EQ(animation->getCurrentPercent(), 0.5f);
    animation->gotoAndPause(4);
    EXPECT_TRUE(animation->isPause());
}

TEST_F(ArmatureAnimationTest, UnknownMovementsAreLoggedAndChangeNothing)
{
    armature->getAnimation()->play("cycle");
    armature->getAnimation()->play("dance");
    armature->getAnimation()->playWithIndex(17);
    // Neither the unknown name nor the unknown index replaces the movement that is already
    // current.
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "cycle");
    EXPECT_TRUE(logged("has no movement \"dance\""));
    EXPECT_TRUE(logged("has no movement at index 17"));
}

// A listener that takes the armature off the stage during COMPLETE: the armature lives
// until the frame's pool is drained, and later events still arrive.
TEST_F(ArmatureAnimationTest, AListenerMayRemoveTheArmatureOrPlayAgain)
{
    engine::Node* parent = engine::Node::create();
    parent->retain();
    Armature* owned = Armature::create("hero");
    parent->addChild(owned);
    std::vector<std::string> seen;
    owned->getAnimation()->setMovementEventCallFunc(
        [&](Armature* which, editor::MovementEventType type, const std::string& movement) {
            seen.push_back(movement);
            if (type == editor::MovementEventType::COMPLETE && movement == "long") {
                which->removeFromParent();
                which->getAnimation()->play("once", 0);
            }
        });
    owned->getAnimation()->play("long", 0);
    for (int i = 0; i < 25 && parent->getChildrenCount() > 0; ++i) {
        // The parent is not on a running scene, so the test drives the armature by hand. "long"
        // ends at update 21, within the limit of 25, and the loop stops as soon as the listener
        // has removed the child.
        owned->update(1.0f / 60.0f);
    }
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The entries are START and COMPLETE of "long", then START of "once", raised by the play call
    // inside the listener while COMPLETE is still being delivered.
    EXPECT_EQ(seen, (std::vector<std::string>{"long", "long", "once"}));
    EXPECT_EQ(owned->getAnimation()->getCurrentMovementID(), "once");
    // After this the armature may be gone, so it must not be used again. The parent survives the
    // drain through its own retain.
    drainPool();
    parent->release();
}

struct Receiver : public engine::Ref {
    void onMovement(Armature*, editor::MovementEventType, const std::string& movement)
    {
        calls->push_back("target:" + movement);
    }
    // Must point to a list before the first event, since onMovement follows it without a check.
    // The list belongs to the test.
    std::vector<std::string>* calls = nullptr;
};

TEST_F(ArmatureAnimationTest, TheTargetListenerHearsBeforeTheFunctionListener)
{
    std::vector<std::string> calls;
    Receiver receiver;
    receiver.calls = &calls;
    armature->getAnimation()->setMovementEventCallFunc(&receiver, movementEvent_selector(Receiver::onMovement));
    armature->getAnimation()->setMovementEventCallFunc(
        [&](Armature*, editor::MovementEventType, const std::string& movement) {
            calls.push_back("function:" + movement);
        });
    armature->getAnimation()->play("once", 0);
    // Registering the function listener second keeps the target listener in place, and both hear
    // the START that play raises.
    EXPECT_EQ(calls, (std::vector<std::string>{"target:once", "function:once"}));
}

} // namespace
