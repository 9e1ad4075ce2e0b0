/*
 * Drives the animation manager from parsed JSON to widget poses. A test registers a JSON text
 * under a file name together with a widget tree, fetches an animation by file and name, then
 * either plays it on the fixture's clock or poses it at a chosen time and reads the star widget
 * back. The manager is reached through getInstance, so several loads in one test share its
 * registry, and the file name decides whether a load adds or replaces. Loading has to come before
 * lookup or playback, and log messages are seen only by a LogCapture created before the call that
 * writes them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/ActionObject.h"
#include "engine/scene/CallFunc.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/editor-data/UiAnimationFixture.h"

namespace {

using editor::ActionManagerEx;
using editor::ActionObject;
using uianimationtest::oneTrack;
using uianimationtest::Vec2;
using uianimationtest::Widget;

// The star moves right by 100 over frames 0 to 10 and back up to 30 by frame 20.
const char* const kStarFrames = R"(
    {"frameid": 0, "positionx": 0, "positiony": 0},
    {"frameid": 10, "positionx": 100, "positiony": 0},
    {"frameid": 20, "positionx": 100, "positiony": 30})";

class ActionManagerExTest : public uianimationtest::UiAnimationFixture {
protected:
    static ActionManagerEx* manager() { return ActionManagerEx::getInstance(); }

    // Registers the text under the file name and returns its animation, which must be called
    // "Animation0". Tracks bind to the given tree, or to the fixture's root when none is passed.
    // Loading the same file name again replaces what was registered, so take the returned pointer
    // as the current one.
    ActionObject* load(const char* file, const std::string& text, Widget* tree = nullptr)
    {
        manager()->initWithDictionary(file, json(text), tree != nullptr ? tree : root);
        return manager()->getActionByName(file, "Animation0");
    }
};

TEST_F(ActionManagerExTest, ParsesAnimationsByFileAndName)
{
    // "Open" has two tracks of different length, frames 4 to 24 and frames 0 to 10, so the total
    // time has to pick one. "Close" leaves out the loop flag and the unit time to show their
    // defaults.
    manager()->initWithDictionary("ui/Shop.ExportJson", json(R"({"actionlist": [
        {"name": "Open", "loop": true, "unittime": 0.05, "actionnodelist": [
            {"ActionTag": 7, "actionframelist": [{"frameid": 4, "opacity": 0}, {"frameid": 24, "opacity": 255}]},
            {"ActionTag": 2, "actionframelist": [{"frameid": 0, "scalex": 0}, {"frameid": 10, "scalex": 1}]}]},
        {"name": "Close", "actionnodelist": []}]})"),
        root);

    ActionObject* open = manager()->getActionByName("ui/Shop.ExportJson", "Open");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->getLoop());
    EXPECT_FLOAT_EQ(open->getUnitTime(), 0.05f);
    ASSERT_EQ(open->getActionNodeList().size(), 2u);
    EXPECT_EQ(open->getActionNodeList().at(0)->getTarget(), star);
    EXPECT_EQ(open->getActionNodeList().at(1)->getTarget(), panel);
    // The animation's unit time is handed down to its tracks, which need it to turn frame indexes
    // into seconds.
    EXPECT_FLOAT_EQ(open->getActionNodeList().at(0)->getUnitTime(), 0.05f);
    // The span counts from a track's first frame, not from zero: (24 - 4) * 0.05 = 1.0 s, whereas
    // the last index alone would give 1.2 s.
    EXPECT_NEAR(open->getTotalTime(), 1.0f, 1e-5f) << "the longest span, 20 frames";

    ActionObject* close = manager()->getActionByName("Shop.ExportJson", "Close");
    ASSERT_NE(close, nullptr) << "the base name finds the one file of that name";
    EXPECT_FALSE(close->getLoop());
    EXPECT_FLOAT_EQ(close->getTotalTime(), 0.0f);

    // The two misses are reported differently: a known file without that animation, and a file
    // that was never loaded. Both return null.
    testsupport::LogCapture log;
    EXPECT_EQ(manager()->getActionByName("ui/Shop.ExportJson", "Missing"), nullptr);
    EXPECT_TRUE(log.contains("ui/Shop.ExportJson has no animation Missing"));
    EXPECT_EQ(manager()->getActionByName("Other.ExportJson", "Open"), nullptr);
    EXPECT_TRUE(log.contains("no animations of Other.ExportJson"));
}

TEST_F(ActionManagerExTest, PlaysToTheEndAndCallsBackOnce)
{
    load("a.ExportJson", oneTrack(7, kStarFrames));
    int ended = 0;
    ActionObject* action =
        manager()->playActionByName("a.ExportJson", "Animation0", engine::CallFunc::create([&ended] { ++ended; }));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isPlaying());

    // One frame lasts 0.1 s here, so 1.0 s reaches frame 10, where x is 100 and y has not begun to
    // move.
    run(1.0f);
    EXPECT_NEAR(star->getPositionX(), 100.0f, 1e-3f);
    EXPECT_EQ(ended, 0);
    advance(1.0f);
    EXPECT_NEAR(star->getPositionY(), 30.0f, 1e-3f);
    // The end is checked after a further 0.3 s, so the test does not depend on which tick reports
    // it. The loose bound on the current time allows for the same thing.
    advance(0.3f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_NEAR(action->getCurrentTime(), 2.0f, 0.25f);
    // Running on must neither restart the animation nor fire the callback a second time.
    advance(1.0f);
    EXPECT_EQ(ended, 1);
}

TEST_F(ActionManagerExTest, StopHaltsWithoutTheCallback)
{
    load("a.ExportJson", oneTrack(7, kStarFrames));
    int ended = 0;
    manager()->playActionByName("a.ExportJson", "Animation0", engine::CallFunc::create([&ended] { ++ended; }));
    run(0.5f);
    ActionObject* action = manager()->stopActionByName("a.ExportJson", "Animation0");
    ASSERT_NE(action, nullptr);
    const Vec2 stoppedAt = star->getPosition();
    // Half of the first 1.0 s leg: 100 * 0.5 = 50.
    EXPECT_NEAR(stoppedAt.x, 50.0f, 1e-3f);
    // Three seconds is longer than the whole 2.0 s animation, so a tween or callback still alive
    // after the stop would show up here.
    advance(3.0f);
    EXPECT_EQ(star->getPosition(), stoppedAt);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(action->isPlaying());
}

TEST_F(ActionManagerExTest, ALoopStartsOverAtTheEnd)
{
    ActionObject* action = load("a.ExportJson", oneTrack(7, kStarFrames, R"("unittime": 0.1, "loop": true)"));
    action->play();
    run(2.2f);
    EXPECT_TRUE(action->isPlaying());
    // About 0.6 s into the second round: on the way from (100, 30) back down to (100, 0).
    advance(0.5f);
    // x stays at 100 because the second round tweens from where the widget stands, (100, 30), to
    // (100, 0). At 0.6 s y is 30 * (1 - 0.6) = 12, and the bound of 3.5 also admits 9, the value
    // at 0.7 s.
    EXPECT_NEAR(star->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(star->getPositionY(), 12.0f, 3.5f);

    // A looping animation whose tracks bind to nothing ends instead of restarting each frame.
    int ended = 0;
    ActionObject* idle = load("b.ExportJson", oneTrack(99, kStarFrames, R"("unittime": 0.1, "loop": true)"));
    idle->play(engine::CallFunc::create([&ended] { ++ended; }));
    frame(0.1f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(idle->isPlaying());
}

TEST_F(ActionManagerExTest, UpdateToFrameByTimePosesTheTracks)
{
    ActionObject* action = load("a.ExportJson", oneTrack(7, kStarFrames));
    // Posing needs no play call. 1.5 s is frame 15, halfway from frame 10 to frame 20, so y is 30
    // / 2 = 15.
    action->updateToFrameByTime(1.5f);
    EXPECT_FLOAT_EQ(action->getCurrentTime(), 1.5f);
    EXPECT_NEAR(star->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(star->getPositionY(), 15.0f, 1e-3f);
}

TEST_F(ActionManagerExTest, WithoutUnitTimeEverythingLastsNoTime)
{
    // The third argument takes the place of the default fields, so this text carries no unit time
    // and it reads as 0.
    ActionObject* action = load("a.ExportJson", oneTrack(7, kStarFrames, R"("loop": false)"));
    EXPECT_FLOAT_EQ(action->getUnitTime(), 0.0f);
    EXPECT_FLOAT_EQ(action->getTotalTime(), 0.0f);
    action->play();
    run(0.3f);
    // Tweens of no duration still apply their targets, so the star ends on the last key frame's
    // pose.
    EXPECT_EQ(star->getPosition(), Vec2(100, 30));
    EXPECT_FALSE(action->isPlaying());
}

TEST_F(ActionManagerExTest, FilesAreKeptApartByFolderAndReplacedOnReload)
{
    // A second tree reusing tags 1 and 7, so only the tree passed to each load can decide which
    // star is bound.
    Widget* otherRoot = widget(nullptr, 1);
    Widget* otherStar = widget(otherRoot, 7);
    ActionObject* first = load("shop/Panel.ExportJson", oneTrack(7, kStarFrames));
    ActionObject* second = load("bag/Panel.ExportJson", oneTrack(7, kStarFrames), otherRoot);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getActionNodeList().front()->getTarget(), star);
    EXPECT_EQ(second->getActionNodeList().front()->getTarget(), otherStar);

    testsupport::LogCapture log;
    // A base name is accepted only while it matches one loaded file. With two candidates the
    // lookup returns null and does not pick either.
    EXPECT_EQ(manager()->getActionByName("Panel.ExportJson", "Animation0"), nullptr);
    EXPECT_TRUE(log.contains("several loaded files are named Panel.ExportJson"));

    // The screen is built again: its animations now animate the new tree.
    Widget* rebuilt = widget(nullptr, 1);
    Widget* rebuiltStar = widget(rebuilt, 7);
    // The same full path as the first load, so this replaces that entry and leaves the one under
    // "bag/" alone. The pointer from the first load is not used after this.
    ActionObject* reloaded = load("shop/Panel.ExportJson", oneTrack(7, kStarFrames), rebuilt);
    EXPECT_EQ(reloaded->getActionNodeList().front()->getTarget(), rebuiltStar);
    EXPECT_EQ(manager()->getActionByName("shop/Panel.ExportJson", "Animation0"), reloaded);
}

TEST_F(ActionManagerExTest, AnimationsOfADestroyedScreenAreHarmless)
{
    ActionObject* action = load("a.ExportJson", oneTrack(7, kStarFrames));
    action->play();
    run(0.5f);
    root->removeFromParent();
    drainPool(); // the whole screen is gone
    // The track does not keep its widget alive; its target turns null once the widget is
    // destroyed.
    EXPECT_EQ(action->getActionNodeList().front()->getTarget(), nullptr);
    frame(0.1f);
    EXPECT_FALSE(action->isPlaying()) << "nothing is left to run";
    // These calls have no result to compare. They must simply return without reaching for the
    // destroyed widgets.
    action->updateToFrameByTime(1.0f);
    manager()->playActionByName("a.ExportJson", "Animation0");
    advance(1.0f);
}

TEST_F(ActionManagerExTest, MalformedAnimationObjectsAreLoggedNotFatal)
{
    // "animations" is how many animations should be found after the load, and "logged" is a piece
    // of the expected message. A malformed list or entry yields no animation, while a malformed
    // field inside an entry keeps the animation.
    struct Case {
        const char* name;
        const char* text;
        size_t animations;
        const char* logged;
    };
    const Case cases[] = {
        {"animation an array", R"([1])", 0, "\"animation\" of f.ExportJson is not an object"},
        {"actionlist an object", R"({"actionlist": {"name": "x"}})", 0, "\"actionlist\" is an object"},
        {"animation entries not objects", R"({"actionlist": [1, "x", null]})", 0,
            "animation 1 of f.ExportJson is not an object"},
        {"name a number", R"({"actionlist": [{"name": 3}]})", 1, "has no \"name\""},
        {"tracks a string", R"({"actionlist": [{"name": "a", "actionnodelist": "x"}]})", 1, "\"actionnodelist\""},
        {"track not an object", R"({"actionlist": [{"name": "a", "actionnodelist": [7]}]})", 1,
            "track 0 of \"a\" is not an object"},
        {"unit time a string", R"({"actionlist": [{"name": "a", "unittime": "fast"}]})", 1, "\"unittime\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        manager()->initWithDictionary("f.ExportJson", json(c.text), root);
        EXPECT_TRUE(log.contains(c.logged));
        // Counts the candidate names that can be looked up. The lookups may log too, so the
        // expected message is checked before them.
        size_t found = 0;
        for (const char* name : {"", "a"}) {
            found += manager()->getActionByName("f.ExportJson", name) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(found, c.animations);
    }

    testsupport::LogCapture log;
    manager()->initWithDictionary("plain.ExportJson", rapidjson::Value(), root);
    EXPECT_TRUE(log.lines().empty()) << "a file without animations is normal";
    // Null file and animation names are accepted: the load returns normally and the lookups give
    // null.
    manager()->initWithDictionary(nullptr, rapidjson::Value(), root);
    EXPECT_EQ(manager()->playActionByName(nullptr, "a"), nullptr);
    EXPECT_EQ(manager()->stopActionByName("f.ExportJson", nullptr), nullptr);
}

} // namespace
