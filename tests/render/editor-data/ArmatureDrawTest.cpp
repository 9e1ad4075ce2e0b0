/*
 * Draws a posed armature and checks it by reading single pixels and counting draw calls. SetUp
 * loads four bones with one skin each and places the armature at (200, 200); draw clears the
 * surface and renders one frame. The tests compare colours at points worked out from the skins'
 * places and sizes, after moving or hiding parts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DisplayManager.h"
#include "hostkit/PngWriter.h"
#include "tests/render/editor-data/ArmatureRenderTest.h"

namespace {

using armaturetest::armatureFile;
using armaturetest::spriteBone;
using editor::Armature;
using spritetest::rgbNear;

// Three bones in a row (16 x 16 skins, centred on their bones): red at the origin,
// green 40 to the right turned a quarter, blue 80 to the right at twice the size, drawn
// over a hat bone that overlaps the red one from below.
class ArmatureDrawTest : public armaturetest::ArmatureRenderTest {
protected:
    void SetUp() override
    {
        ArmatureRenderTest::SetUp();
        // "under" is listed last but has a lower z than "red", so drawing in list order would put
        // yellow on top where the two overlap.
        load(armatureFile("hero",
            spriteBone("red", {"red.png"}, R"("z": 2)") + ", " + spriteBone("green", {"green.png"}, R"("x": 40)") + ", "
                + spriteBone("blue", {"blue.png"}, R"("x": 80)") + ", "
                + spriteBone("under", {"yellow.png"}, R"("y": -8, "z": 1)"),
            R"({"name": "pose", "dr": 2, "mov_bone_data": [
                {"name": "red", "frame_data": [{"fi": 0}]},
                {"name": "green", "frame_data": [{"fi": 0, "kX": 1.5707964, "kY": -1.5707964}]},
                {"name": "blue", "frame_data": [{"fi": 0, "cX": 2, "cY": 2}]},
                {"name": "under", "frame_data": [{"fi": 0}]}]})"));
        // The fixture takes no reference of its own, so the armature must not be used after the
        // pool has been drained.
        armature = Armature::create("hero");
        armature->setPosition(200.0f, 200.0f);
    }

    void draw()
    {
        // Clearing to black first keeps pixels of an earlier draw from passing a later check.
        clear(0, 0, 0);
        renderFrame(armature);
    }

    Armature* armature = nullptr;
};

TEST_F(ArmatureDrawTest, SkinsDrawAtTheirBonesInBoneOrder)
{
    draw();
    // A 16 pixel skin reaches 8 to each side: red covers y 192 to 208 and yellow, 8 lower, 184 to
    // 200. So 204 is red and 190 is yellow.
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 204), 255, 0, 0)) << "red over the yellow bone below it";
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 190), 255, 255, 0)) << "the yellow bone's lower half shows";
    EXPECT_TRUE(rgbNear(pixelAtGL(240, 200), 0, 255, 0));
    // At twice the size blue covers 32 pixels, x 264 to 296 and y 184 to 216. So 214 and 186 are
    // inside and 220 is outside, and x 260 falls in the gap after green, which ends at 248.
    EXPECT_TRUE(rgbNear(pixelAtGL(280, 214), 0, 0, 255)) << "blue is twice as large";
    EXPECT_TRUE(rgbNear(pixelAtGL(280, 186), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(280, 220), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(260, 200), 0, 0, 0));

    // Moving the armature moves every skin.
    armature->setPosition(300.0f, 300.0f);
    armature->update(0.0f);
    draw();
    EXPECT_TRUE(rgbNear(pixelAtGL(300, 304), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(340, 300), 0, 255, 0));
    // The old place of the red skin must be black again.
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 204), 0, 0, 0));

    if (const char* shot = std::getenv("ARMATURE_SCREENSHOT")) {
        hostkit::writePng(shot, surface()->width(), surface()->height(), surface()->readPixels());
    }
}

TEST_F(ArmatureDrawTest, SkinsOfOneTextureShareOneDrawCall)
{
    // The count is cumulative, so one frame's share is a difference. Four skins in one batch means
    // that no skin broke the run.
    const uint64_t before = renderer->getDrawnBatches();
    draw();
    EXPECT_EQ(renderer->getDrawnBatches() - before, 1u);
}

TEST_F(ArmatureDrawTest, HiddenBonesAndInvisibleArmaturesDrawNothing)
{
    // Index -1 takes the skin away but not the bone. At y 204 nothing is left to see, since yellow
    // reaches up only to 200.
    armature->getBone("red")->changeDisplayWithIndex(-1, false);
    draw();
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 204), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 190), 255, 255, 0));
    armature->setVisible(false);
    draw();
    EXPECT_TRUE(rgbNear(pixelAtGL(240, 200), 0, 0, 0));
}

} // namespace
