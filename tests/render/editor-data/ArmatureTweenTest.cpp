/*
 * Plays short JSON movements on a two-bone armature and compares tween data, world pose, display
 * and events with values worked out by hand. In most tests create builds and loads the file, with
 * movement supplying a track for "body" alone; a movement is then played and, where needed,
 * updated. Two poses are told apart: getTweenData holds what the key frames give, getWorldInfo the
 * pose after the rest pose has been taken into account. The expected numbers depend on the exact
 * time step, so changing a duration or a step count means working them out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DisplayManager.h"
#include "tests/render/editor-data/ArmatureRenderTest.h"

namespace {

using editor::Armature;
using editor::Bone;

// The duration counts frames with the first one included, so key frames 0 and 10 need 11. The
// movement does not loop, and extra is member text without a leading comma.
std::string movement(const std::string& name, int duration, int durationTo, const std::string& frames,
    const std::string& extra = "")
{
    return R"({"name": ")" + name + R"(", "dr": )" + std::to_string(duration) + R"(, "to": )"
        + std::to_string(durationTo) + R"(, "lp": false)" + (extra.empty() ? "" : ", " + extra)
        + R"(, "mov_bone_data": [{"name": "body", "frame_data": [)" + frames + "]}]}";
}

class ArmatureTweenTest : public armaturetest::ArmatureRenderTest {
protected:
    // The rest pose of "body" is deliberately not neutral (x 100, x scale 2), so a test can tell
    // whether it was added to a track's values.
    Armature* create(const std::string& movements, const std::string& version = "1.1")
    {
        std::string file = armaturetest::armatureFile("hero",
            armaturetest::spriteBone("body", {"red.png", "green.png"}, R"("x": 100, "cX": 2)") + ", "
                + armaturetest::spriteBone("arm", {"blue.png"}, R"("parent": "body")"),
            movements);
        // Only the first "1.1" is replaced. That is the data version, because armatureFile writes
        // it ahead of the bones and movements and the name "hero" does not contain it.
        file.replace(file.find("1.1"), 3, version);
        load(file);
        Armature* armature = Armature::create("hero");
        return armature;
    }
    static Bone* body(Armature* armature) { return armature->getBone("body"); }
};

TEST_F(ArmatureTweenTest, LinearKeyFramesMeetHalfwayAtHalfThePass)
{
    Armature* armature =
        create(movement("walk", 11, 0, R"({"fi": 0, "x": 0}, {"fi": 10, "x": 10, "kX": 1, "kY": -1})"));
    armature->getAnimation()->play("walk");
    // Half of the 11 frames gives 0.5, which is then taken over the 10 frames between the key
    // frames: 0.5 * 10 = 5, so x is 5 and the skew is halfway from 0 to 1.
    armature->update(5.5f / 60.0f);
    EXPECT_FLOAT_EQ(armature->getAnimation()->getCurrentPercent(), 0.5f);
    EXPECT_FLOAT_EQ(body(armature)->getTweenData()->x, 5.0f);
    EXPECT_FLOAT_EQ(body(armature)->getTweenData()->skewX, 0.5f);
}

TEST_F(ArmatureTweenTest, TheBlendInEasesOutFromThePoseAtPlay)
{
    Armature* armature = create(movement("pose", 20, 0, R"({"fi": 0, "x": 0}, {"fi": 19, "x": 0})") + ", "
        + movement("wave", 20, 10, R"({"fi": 0, "x": 40}, {"fi": 19, "x": 40})"));
    // Playing "pose" leaves the bone at x 0, and "wave" blends from there to 40 over 10 frames.
    // One step is a tenth of the blend, and the sine ease-out gives 40 * sin(0.1 * pi / 2), about
    // 6.26, where a linear blend would give 4.
    armature->getAnimation()->play("pose");
    armature->getAnimation()->play("wave");
    step(armature);
    EXPECT_NEAR(body(armature)->getTweenData()->x, 40.0 * std::sin(0.1 * M_PI / 2.0), 1e-4);
}

TEST_F(ArmatureTweenTest, HeldSegmentsKeepThePoseButStillChangeTheDisplay)
{
    // Three key-frame settings that must not slide. After five steps a linear tween would stand at
    // 3 + 10 * 5 / 11, about 7.5, so both 3 and 13 are clearly different results.
    Armature* armature =
        create(movement("hold", 11, 0, R"({"fi": 0, "x": 3, "twE": 10000, "dI": 1, "z": 4}, {"fi": 10, "x": 13})")
            + ", " + movement("jump", 11, 0, R"({"fi": 0, "x": 3, "tweenFrame": false}, {"fi": 10, "x": 13})") + ", "
            + movement("appear", 11, 0, R"({"fi": 0, "x": 3, "dI": -1}, {"fi": 10, "x": 13})"));
    Bone* bone = body(armature);
    armature->getAnimation()->play("hold");
    step(armature, 5);
    EXPECT_FLOAT_EQ(bone->getTweenData()->x, 3.0f);
    // The pose is held, but the key frame's other values still apply: display 1 is green.png, and
    // "z" becomes the bone's local order.
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 1);
    EXPECT_EQ(bone->getLocalZOrder(), 4);

    armature->getAnimation()->play("jump");
    step(armature, 5);
    EXPECT_FLOAT_EQ(bone->getTweenData()->x, 3.0f);

    // From a hidden key frame to a shown one the bone jumps instead of sliding.
    armature->getAnimation()->play("appear");
    // Checked before any step, because play itself applies the first key frame, whose display
    // index of -1 leaves no node to show.
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
    step(armature, 5);
    // Only 5 of the 11 frames have passed, yet x is already that of the second key frame.
    EXPECT_FLOAT_EQ(bone->getTweenData()->x, 13.0f);
}

TEST_F(ArmatureTweenTest, AStepOverSeveralKeyFramesRaisesTheirEventsInOrder)
{
    Armature* armature = create(movement("hop", 31, 0,
        R"({"fi": 0}, {"fi": 2, "evt": "a"}, {"fi": 4, "evt": "b"}, {"fi": 6, "evt": "c"}, {"fi": 30})"));
    std::vector<std::string> events;
    armature->getAnimation()->setFrameEventCallFunc([&](Bone* bone, const std::string& name, int origin, int current) {
        events.push_back(bone->getName() + ":" + name + "@" + std::to_string(origin) + "/" + std::to_string(current));
    });
    armature->getAnimation()->play("hop");
    // A single update passes key frames 2, 4 and 6, and none of their events may be lost or
    // reordered. In the expected text the first number is the event's own key frame and the second
    // the frame reached, 6.8 cut to 6, which is the same for all three.
    armature->update(7.0f / 60.0f);
    // 7 of 31 frames: the played time is 30 * 7 / 31, about 6.8.
    EXPECT_EQ(events, (std::vector<std::string>{"body:a@2/6", "body:b@4/6", "body:c@6/6"}));
}

TEST_F(ArmatureTweenTest, ADelayedTrackStartsItsLoopThatFarBehind)
{
    // Written out in full because movement fixes "lp" to false and has no place for the track's
    // "dl". In a loop, a quarter behind the start wraps round to 1 - 0.25 = 0.75.
    Armature* armature = create(R"({"name": "sway", "dr": 11, "to": 0, "lp": true, "mov_bone_data": [
        {"name": "body", "dl": 0.25, "frame_data": [{"fi": 0, "x": 0}, {"fi": 10, "x": 10}]}]})");
    // No update follows, so the value checked is the one play sets by itself.
    armature->getAnimation()->play("sway");
    // Three quarters into the track: 0.75 of the 10 frames between its key frames.
    EXPECT_FLOAT_EQ(body(armature)->getTweenData()->x, 7.5f);
}

TEST_F(ArmatureTweenTest, TracksAfterVersionPointThreeAreRelativeToTheRestPose)
{
    const std::string walk = movement("walk", 11, 0, R"({"fi": 0, "x": 5, "cX": 1.5}, {"fi": 10, "x": 5, "cX": 1.5})");
    // Version 0.3 is itself already relative, so it holds the lower end of the range;
    // OldTracksAreAbsolute covers 0.1.
    for (const char* version : {"0.3", "1.1"}) {
        Armature* armature = create(walk, version);
        armature->getAnimation()->play("walk");
        step(armature, 3);
        // Rest x 100 and scale 2 add in: 100 + 5, 2 + 1.5 - 1.
        EXPECT_FLOAT_EQ(body(armature)->getWorldInfo()->x, 105.0f) << version;
        EXPECT_FLOAT_EQ(body(armature)->getWorldInfo()->scaleX, 2.5f) << version;
        EXPECT_FLOAT_EQ(body(armature)->getTweenData()->x, 5.0f) << version;
        // Both rounds register "hero" under the same file name. Dropping the records here lets the
        // next round work from those of its own version.
        manager()->removeArmatureFileInfo("anim/test.ExportJson");
    }
}

TEST_F(ArmatureTweenTest, OldTracksAreAbsolute)
{
    // These key frames give lengths in "dr" instead of positions in "fi": 10 + 1 makes the
    // movement's 11 frames. The rest x of 100 is not added, so the world x is 5, not 105.
    Armature* armature = create(movement("walk", 11, 0, R"({"dr": 10, "x": 5}, {"dr": 1, "x": 5})"), "0.1");
    armature->getAnimation()->play("walk");
    step(armature, 3);
    EXPECT_FLOAT_EQ(body(armature)->getWorldInfo()->x, 5.0f);
}

// A bone dirtied only by its parent keeps its own pose: the rest pose is added into the
// world pose, never into the tween data.
TEST_F(ArmatureTweenTest, AChildMovedByItsParentAloneKeepsItsPose)
{
    // Here "arm" has a rest x of 10 but no track, so only the movement of "body" can make it
    // update.
    std::string file = armaturetest::armatureFile("hero",
        armaturetest::spriteBone("body", {"red.png"}) + ", "
            + armaturetest::spriteBone("arm", {"blue.png"}, R"("parent": "body", "x": 10)"),
        R"({"name": "sway", "dr": 11, "lp": true, "mov_bone_data": [
            {"name": "body", "frame_data": [{"fi": 0, "x": 0}, {"fi": 10, "x": 20}]}]})");
    load(file);
    Armature* armature = Armature::create("hero");
    armature->getAnimation()->play("sway", 0);
    // Eight of 11 frames stay inside the first pass, so the body's x climbs from about 1.8 to 14.5
    // without wrapping to 0. Repeating matters: a rest pose added into the tween data would pile
    // up by 10 with each update.
    for (int i = 1; i <= 8; ++i) {
        step(armature);
        ASSERT_GT(armature->getBone("body")->getWorldInfo()->x, 0.0f) << i;
        const Bone* arm = armature->getBone("arm");
        EXPECT_FLOAT_EQ(arm->getTweenData()->x, 0.0f) << i;
        // Element 12 of the matrix is the x translation. The body neither turns nor scales, so the
        // arm lies exactly 10 beyond it, at about 11.8 after the first step.
        EXPECT_FLOAT_EQ(arm->getNodeToArmatureTransform().m[12], armature->getBone("body")->getWorldInfo()->x + 10.0f)
            << i;
    }
}

TEST_F(ArmatureTweenTest, TweenColourScalesTheDisplayUnderTheArmatureColour)
{
    // Both key frames hold the same colour, so the step count does not affect the result. The
    // green and blue left out count as 255, and the opacity is the armature's 128 scaled by 255 /
    // 255.
    Armature* armature = create(movement("tint", 11, 0,
        R"({"fi": 0, "color": {"r": 128, "a": 255}}, {"fi": 10, "color": {"r": 128, "a": 255}})"));
    armature->setOpacity(128);
    armature->getAnimation()->play("tint");
    step(armature);
    engine::Node* display = body(armature)->getDisplayRenderNode();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getColor().r, 128);
    EXPECT_EQ(display->getColor().g, 255);
    EXPECT_EQ(display->getOpacity(), 128);
}

} // namespace
