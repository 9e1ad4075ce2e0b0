/*
 * Checks one animation track by itself: how its JSON becomes lists of key frames by kind, how it
 * finds its widget by tag, and how it plays or jumps to a time. Tests build a track from text
 * through the fixture class, bind it in the shared widget tree, and read the star's position,
 * rotation or opacity. Playing goes through timed actions run by the fixture's clock, while
 * jumping poses the widget directly from the frames on either side of the time. The last tests
 * destroy widgets and tracks in both orders, where the sequence of retain, pool drain and release
 * decides what is still alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "engine/editor-data/ActionFadeFrame.h"
#include "engine/editor-data/ActionMoveFrame.h"
#include "engine/editor-data/ActionNode.h"
#include "engine/editor-data/ActionRotationFrame.h"
#include "engine/editor-data/ActionScaleFrame.h"
#include "engine/editor-data/ActionTintFrame.h"
#include "engine/scene/EaseElasticIn.h"
#include "engine/scene/EaseQuarticActionOut.h"
#include "engine/scene/EasingCurves.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Spawn.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/editor-data/UiAnimationFixture.h"

namespace {

using editor::ActionFrame;
using editor::ActionFrameType;
using editor::ActionNode;
using uianimationtest::oneTrack;
using uianimationtest::Vec2;
using uianimationtest::Widget;

class ActionNodeTest : public uianimationtest::UiAnimationFixture {
protected:
    // A track read from the text of one track object, bound in the fixture's tree.
    ActionNode* track(const std::string& text, float unitTime = 0.1f)
    {
        // The pool owns the track, so a test that drains the pool must retain the track first if
        // it goes on using it. The unit time is set after the frames are read and still governs
        // later playback and jumps.
        auto* node = new ActionNode();
        node->autorelease();
        node->initWithDictionary(json(text), root);
        node->setUnitTime(unitTime);
        return node;
    }

    // Two key frames taking x from 0 to 100 over frames 0 to 10. At the default 0.1 s a frame the
    // move lasts 1.0 s, so the time is the plain progress and x / 100 is the eased progress. The
    // tween type sits on the second frame because a tween takes its ease from the frame it moves
    // towards.
    static std::string moveTrack(int tag, int tweenType, const std::string& parameters = "[]")
    {
        return R"({"ActionTag": )" + std::to_string(tag) + R"(, "actionframelist": [
            {"frameid": 0, "positionx": 0, "positiony": 0},
            {"frameid": 10, "tweenType": )"
            + std::to_string(tweenType) + R"(, "tweenParameter": )" + parameters + R"(,
             "positionx": 100, "positiony": 0}]})";
    }
};

TEST_F(ActionNodeTest, OneFrameObjectMakesAFrameOfEveryKindItNames)
{
    // The first object names three kinds and the second names two, so the five lists get one frame
    // each. The null among the tween parameters is read as 0 and keeps its place.
    ActionNode* node = track(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 4, "tweenType": 5, "tweenParameter": [0.5, null],
         "positionx": 10, "positiony": 20, "scalex": 2, "scaley": 3, "opacity": 128},
        {"frameid": 9, "rotation": 45, "colorr": 10, "colorg": 20, "colorb": 30}]})");

    ASSERT_EQ(node->getFrames(ActionFrameType::kKeyframeMove).size(), 1u);
    ASSERT_EQ(node->getFrames(ActionFrameType::kKeyframeScale).size(), 1u);
    ASSERT_EQ(node->getFrames(ActionFrameType::kKeyframeFade).size(), 1u);
    ASSERT_EQ(node->getFrames(ActionFrameType::kKeyframeRotate).size(), 1u);
    ASSERT_EQ(node->getFrames(ActionFrameType::kKeyframeTint).size(), 1u);
    // Frames made from one object share its index, easing type and parameters, so the three kinds
    // must agree.
    for (auto type :
        {ActionFrameType::kKeyframeMove, ActionFrameType::kKeyframeScale, ActionFrameType::kKeyframeFade}) {
        const ActionFrame* frame = node->getFrames(type).front();
        EXPECT_EQ(frame->getFrameIndex(), 4);
        EXPECT_EQ(frame->getEasingType(), 5);
        EXPECT_EQ(frame->getEasingParameter(), (std::vector<float>{0.5f, 0.0f}));
    }
    // The static_casts here and below rely on each list holding only frames of its own kind.
    auto* move = static_cast<editor::ActionMoveFrame*>(node->getFrames(ActionFrameType::kKeyframeMove).front());
    EXPECT_EQ(move->getPosition(), Vec2(10, 20));
    auto* scale = static_cast<editor::ActionScaleFrame*>(node->getFrames(ActionFrameType::kKeyframeScale).front());
    EXPECT_FLOAT_EQ(scale->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(scale->getScaleY(), 3.0f);
    auto* fade = static_cast<editor::ActionFadeFrame*>(node->getFrames(ActionFrameType::kKeyframeFade).front());
    EXPECT_FLOAT_EQ(fade->getOpacity(), 128.0f);
    auto* turn = static_cast<editor::ActionRotationFrame*>(node->getFrames(ActionFrameType::kKeyframeRotate).front());
    EXPECT_EQ(turn->getFrameIndex(), 9);
    EXPECT_FLOAT_EQ(turn->getRotation(), 45.0f);
    auto* tint = static_cast<editor::ActionTintFrame*>(node->getFrames(ActionFrameType::kKeyframeTint).front());
    EXPECT_EQ(tint->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(node->getActionTag(), 7);
    EXPECT_EQ(node->getTarget(), star);
    // Only one frame per list: nothing to tween between.
    EXPECT_EQ(node->getSpawn(), nullptr);
}

TEST_F(ActionNodeTest, BindsTheFirstWidgetOfItsTagDepthFirstTheRootFirst)
{
    Widget* twin = widget(root, 7); // a later sibling of the panel holding the first 7
    // The twin is a direct child of the root while the star lies deeper, inside the panel. A
    // level-by-level search would reach the twin first, so these checks pin the depth-first order.
    EXPECT_EQ(track(R"({"ActionTag": 1})")->getTarget(), root);
    EXPECT_EQ(track(R"({"ActionTag": 7})")->getTarget(), star);
    EXPECT_NE(track(R"({"ActionTag": 7})")->getTarget(), twin);

    testsupport::LogCapture log;
    // Without a widget the track still reads its frames but builds no spawn. Playing it is
    // finished at once, and jumping must not move the star, which carries another tag.
    ActionNode* lost = track(moveTrack(99, 0));
    EXPECT_TRUE(log.contains("no widget has action tag 99"));
    EXPECT_EQ(lost->getTarget(), nullptr);
    EXPECT_EQ(lost->getSpawn(), nullptr);
    EXPECT_EQ(lost->getFrames(ActionFrameType::kKeyframeMove).size(), 2u) << "an unbound track keeps its frames";
    lost->play();
    EXPECT_TRUE(lost->isDone());
    lost->jumpToTime(0.5f);
    EXPECT_EQ(star->getPosition(), Vec2(0, 0));

    auto* rootless = new ActionNode();
    rootless->autorelease();
    // The tree passed here is a plain node and not a widget, so no search takes place and the
    // target stays null.
    rootless->initWithDictionary(json(R"({"ActionTag": 7})"), engine::Node::create());
    EXPECT_EQ(rootless->getTarget(), nullptr) << "only a widget tree is searched";
}

TEST_F(ActionNodeTest, KeyFramesPlayAsTimedTweensOfEachKindTogether)
{
    // The move list has frames 0, 10 and 30 and the fade list has frames 0 and 20. Each list skips
    // objects that do not name its kind, so the fade runs straight from 0 to 20.
    ActionNode* node = track(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 0, "positionx": 0, "positiony": 0, "opacity": 255},
        {"frameid": 10, "positionx": 100, "positiony": 50},
        {"frameid": 20, "opacity": 55},
        {"frameid": 30, "positionx": 100, "positiony": 150}]})");
    ASSERT_NE(node->getSpawn(), nullptr);
    // The lists run side by side, so the spawn lasts as long as the longest one: 30 frames * 0.1 s
    // = 3.0 s.
    EXPECT_NEAR(node->getSpawn()->getDuration(), 3.0f, 1e-5f);

    node->play();
    run(1.0f);
    EXPECT_NEAR(star->getPositionX(), 100.0f, 1e-3f) << "the first MoveTo lasts 1.0 s";
    EXPECT_NEAR(star->getPositionY(), 50.0f, 1e-3f);
    // The fade is halfway: 255 - (255 - 55) / 2 = 155. The bound of 1 allows for rounding to a
    // whole opacity.
    EXPECT_NEAR(star->getOpacity(), 155, 1);
    advance(1.0f);
    EXPECT_NEAR(star->getPositionY(), 100.0f, 1e-3f) << "the second lasts 2.0 s";
    EXPECT_EQ(star->getOpacity(), 55);
    // The fade has finished at 2.0 s, but the track is done only when its longest list is.
    EXPECT_FALSE(node->isDone());
    advance(1.0f);
    EXPECT_NEAR(star->getPositionY(), 150.0f, 1e-3f);
    // One more tick lets the finished spawn be noticed before isDone is asked.
    frame(0.1f);
    EXPECT_TRUE(node->isDone());
}

TEST_F(ActionNodeTest, StopLeavesTheWidgetWhereItIs)
{
    ActionNode* node = track(moveTrack(7, 0));
    node->play();
    run(0.5f);
    const float stoppedAt = star->getPositionX();
    EXPECT_NEAR(stoppedAt, 50.0f, 1e-3f);
    node->stop();
    EXPECT_TRUE(node->isDone());
    advance(1.0f);
    EXPECT_FLOAT_EQ(star->getPositionX(), stoppedAt);

    node->play(); // from the start again
    run(0.2f);
    // The replay does not go back to the first key frame. It moves from 50 to 100 in 1.0 s, so
    // after 0.2 s x is 50 + 50 * 0.2 = 60; starting from 0 would give 20.
    EXPECT_NEAR(star->getPositionX(), 60.0f, 1e-3f) << "a MoveTo measures from where the widget is";
}

TEST_F(ActionNodeTest, JumpToTimePosesEveryList)
{
    ActionNode* node = track(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 0, "positionx": 0, "positiony": 0, "rotation": 0},
        {"frameid": 10, "positionx": 100, "positiony": 50, "rotation": 270},
        {"frameid": 30, "positionx": 100, "positiony": 150}]})");

    // 2.0 s is frame 20, halfway from frame 10 to frame 30 in the move list, so y is halfway from
    // 50 to 150. The rotation list ended at frame 10 and is not touched, though the call still
    // returns true because one list was posed.
    EXPECT_TRUE(node->jumpToTime(2.0f));
    EXPECT_NEAR(star->getPositionY(), 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(star->getRotation(), 0.0f) << "a list whose frames all lie earlier is left alone";

    EXPECT_TRUE(node->jumpToTime(0.5f));
    EXPECT_NEAR(star->getPositionX(), 50.0f, 1e-3f);
    // From the previous frame the turn is by the difference: 135, not the short way (-45).
    EXPECT_NEAR(star->getRotation(), 135.0f, 1e-3f);

    EXPECT_TRUE(node->jumpToTime(1.0f)) << "exactly on a frame";
    EXPECT_NEAR(star->getPositionY(), 50.0f, 1e-3f);

    EXPECT_TRUE(node->jumpToTime(3.0f)) << "the move list's last frame; the rotation list is left alone";
    EXPECT_NEAR(star->getPositionY(), 150.0f, 1e-3f);

    // A position found in no key frame, so the next check can tell "left alone" from "posed
    // again".
    star->setPosition(Vec2(7, 7));
    EXPECT_FALSE(node->jumpToTime(4.0f)) << "past every frame nothing changes";
    EXPECT_EQ(star->getPosition(), Vec2(7, 7));

    // The two ends differ. Past the last frame nothing is written, but before the first one the
    // widget takes the first frame's pose. Both return false.
    EXPECT_FALSE(node->jumpToTime(-1.0f)) << "before the first frame: posed at it, but not reached";
    EXPECT_EQ(star->getPosition(), Vec2(0, 0));
}

TEST_F(ActionNodeTest, FirstAndLastFrameIndexOverTheLists)
{
    EXPECT_EQ(track(R"({"ActionTag": 7})")->getFirstFrameIndex(), 0);
    EXPECT_EQ(track(R"({"ActionTag": 7})")->getLastFrameIndex(), 0);

    // The fade list covers 2 to 8 and the move list 5 to 20. The results are the smallest and
    // largest index over all lists, so they come from different ones. A track without frames gives
    // 0 for both, as checked above.
    ActionNode* node = track(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 2, "opacity": 0}, {"frameid": 5, "positionx": 1},
        {"frameid": 8, "opacity": 255}, {"frameid": 20, "positionx": 2}]})");
    EXPECT_EQ(node->getFirstFrameIndex(), 2);
    EXPECT_EQ(node->getLastFrameIndex(), 20);
}

// Tween types and the curve they must ease with: the numbering is the one armature files
// share, so the curve dispatcher is the reference; types outside it are not eased.
TEST_F(ActionNodeTest, TweenTypesEaseWithTheirCurve)
{
    // Runs one step past the curve range 0 to 30 at the top and below the Bezier type at the
    // bottom, so -2 and 31 show the linear fallback. The Bezier type is left out because it needs
    // four parameters, which this track does not pass.
    for (int type = -2; type <= 31; ++type) {
        if (type == ActionFrame::kBezierTweenType) {
            continue;
        }
        SCOPED_TRACE("tween type " + std::to_string(type));
        ActionNode* node = track(moveTrack(7, type));
        for (float t : {0.3f, 0.75f}) {
            const bool known = type >= 0 && type <= 30;
            // The move lasts 1.0 s, so t serves as both seconds and progress. Unknown types keep t
            // itself, so type 31 at 0.3 puts x at 30.
            const float eased = known ? engine::EasingCurves::tweenTo(t, type, nullptr, 0) : t;
            node->jumpToTime(t);
            EXPECT_NEAR(star->getPositionX(), 100.0f * eased, 1e-2f) << "at " << t;
        }
    }
}

TEST_F(ActionNodeTest, EaseActionsByTweenType)
{
    auto* frame = new editor::ActionMoveFrame();
    frame->autorelease();
    frame->setEasingType(11);
    // typeid on the dereferenced pointer compares the exact dynamic type, so a class derived from
    // the expected one would not pass.
    EXPECT_EQ(typeid(*frame->getAction(1.0f)), typeid(engine::EaseQuarticActionOut));
    frame->setEasingType(22);
    auto* elastic = dynamic_cast<engine::EaseElasticIn*>(frame->getAction(1.0f));
    ASSERT_NE(elastic, nullptr);
    // No easing parameter was set on this frame, so 0.3 is the period used by default.
    EXPECT_FLOAT_EQ(elastic->getPeriod(), 0.3f);
    // For these types the tween comes back bare, with no easing action wrapped around it.
    for (int plain : {0, 31, -7}) {
        frame->setEasingType(plain);
        EXPECT_EQ(typeid(*frame->getAction(1.0f)), typeid(engine::MoveTo)) << plain;
    }

    testsupport::LogCapture log;
    auto* base = new ActionFrame();
    base->autorelease();
    // The base class has no property to tween, so it logs and returns null. A new kind of frame
    // has to supply its own getAction.
    EXPECT_EQ(base->getAction(1.0f), nullptr);
    EXPECT_TRUE(log.contains("Need a definition of <getAction> for ActionFrame"));
}

TEST_F(ActionNodeTest, BezierFramesNeedFourParameters)
{
    testsupport::LogCapture log;
    // The reader drops the frame with too few parameters, which leaves only frame 0 in the list.
    ActionNode* refused = track(moveTrack(7, -1, "[0.1, 0.2]"));
    EXPECT_TRUE(log.contains("2 of its 4 parameters"));
    EXPECT_EQ(refused->getFrames(ActionFrameType::kKeyframeMove).size(), 1u) << "the Bezier frame is skipped";

    // The four numbers are used in the order written, and 0.4 s of the 1.0 s move is progress 0.4.
    // The third number lies above 1, so control values are not limited to the range 0 to 1.
    ActionNode* node = track(moveTrack(7, -1, "[0, 0.9, 1.2, 1]"));
    node->jumpToTime(0.4f);
    EXPECT_NEAR(star->getPositionX(), 100.0f * engine::EasingCurves::bezierValue(0, 0.9f, 1.2f, 1, 0.4f), 1e-2f);

    // A frame given too few parameters in code is played without the ease.
    auto* frame = new editor::ActionMoveFrame();
    frame->autorelease();
    frame->setEasingType(-1);
    // Frames built in code bypass the reader's check, so getAction has to check the count again.
    // It falls back to the plain move and does not read past the one value.
    frame->setEasingParameter({0.5f});
    EXPECT_EQ(typeid(*frame->getAction(1.0f)), typeid(engine::MoveTo));
}

TEST_F(ActionNodeTest, OutOfRangeOpacityAndColourAreClamped)
{
    testsupport::LogCapture log;
    // Out-of-range values go to the nearest limit: 300 and 256 become 255 and -4 becomes 0, while
    // 9 passes unchanged. The frame is kept either way.
    ActionNode* node = track(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 0, "opacity": 300, "colorr": 256, "colorg": -4, "colorb": 9}]})");
    auto* fade = static_cast<editor::ActionFadeFrame*>(node->getFrames(ActionFrameType::kKeyframeFade).front());
    EXPECT_FLOAT_EQ(fade->getOpacity(), 255.0f);
    auto* tint = static_cast<editor::ActionTintFrame*>(node->getFrames(ActionFrameType::kKeyframeTint).front());
    EXPECT_EQ(tint->getColor(), engine::Color3B(255, 0, 9));
    EXPECT_TRUE(log.contains("opacity 300"));
    EXPECT_TRUE(log.contains("\"colorr\" 256"));
}

TEST_F(ActionNodeTest, MalformedTracksAreLoggedAndRead)
{
    // "moveFrames" is how many move frames should survive the malformed text. A list or entry of
    // the wrong type yields none, but a field of the wrong type costs only that field, and its
    // frame stays.
    struct Case {
        const char* name;
        const char* text;
        int moveFrames;
        const char* logged;
    };
    const Case cases[] = {
        {"track not an object", R"([1, 2])", 0, "a track is not an object"},
        {"tag a string", R"({"ActionTag": "7", "actionframelist": [{"positionx": 1}]})", 1,
            "\"ActionTag\" is a string"},
        {"frames not an array", R"({"ActionTag": 7, "actionframelist": {"positionx": 1}})", 0, "\"actionframelist\""},
        {"frame not an object", R"({"ActionTag": 7, "actionframelist": [3, {"positionx": 1}]})", 1,
            "frame 0 of tag 7 is not an object"},
        {"frameid a string", R"({"ActionTag": 7, "actionframelist": [{"frameid": "a", "positionx": 1}]})", 1,
            "\"frameid\""},
        {"parameters not numbers",
            R"({"ActionTag": 7, "actionframelist": [{"tweenParameter": ["x"], "positionx": 1}]})", 1,
            "\"tweenParameter\""},
        {"position a string", R"({"ActionTag": 7, "actionframelist": [{"positionx": "q"}]})", 1, "\"positionx\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture must exist before the track is read, since the messages are written during
        // reading.
        testsupport::LogCapture log;
        ActionNode* node = track(c.text);
        EXPECT_EQ(static_cast<int>(node->getFrames(ActionFrameType::kKeyframeMove).size()), c.moveFrames);
        EXPECT_TRUE(log.contains(c.logged));
        // Whatever was read, posing must cope with it, including empty lists and a track without a
        // widget.
        node->jumpToTime(0.0f);
    }

    testsupport::LogCapture log;
    ActionNode* node = track(moveTrack(7, 0));
    // A refused unit time leaves the earlier one, 0.1, in force.
    node->setUnitTime(-1.0f);
    EXPECT_FLOAT_EQ(node->getUnitTime(), 0.1f);
    EXPECT_TRUE(log.contains("unit time -1 of tag 7 refused"));
}

TEST_F(ActionNodeTest, ADestroyedWidgetIsForgotten)
{
    ActionNode* node = track(moveTrack(7, 0));
    // Without this the pool drain below would destroy the track along with the widgets, and the
    // checks after it would read freed memory.
    node->retain();
    node->play();
    run(0.3f);
    ASSERT_FALSE(node->isDone());

    panel->removeFromParent(); // the last reference to the panel and its star
    drainPool();
    EXPECT_EQ(node->getTarget(), nullptr);
    // The spawn is dropped with the target, so the later play has nothing to run. The calls that
    // follow must return quietly on a track without a widget.
    EXPECT_EQ(node->getSpawn(), nullptr);
    EXPECT_TRUE(node->isDone());
    node->jumpToTime(0.5f);
    node->play();
    node->stop();
    advance(1.0f);
    node->release();
}

TEST_F(ActionNodeTest, ATrackGoneBeforeItsWidgetLeavesNoWatcherBehind)
{
    ActionNode* gone = track(moveTrack(7, 0));
    ActionNode* kept = track(moveTrack(7, 0));
    kept->retain();
    // Both tracks watch the same star. Retaining them and then draining the pool leaves one
    // reference each, so the release below really destroys the first track at that point.
    gone->retain();
    drainPool();
    gone->release(); // the star lives on; its watch must not call the destroyed track
    EXPECT_EQ(kept->getTarget(), star);
    // Destroying the star notifies the remaining watcher at once, so the target is null without
    // another pool drain.
    star->removeFromParent();
    EXPECT_EQ(kept->getTarget(), nullptr);
    kept->release();
}

} // namespace
