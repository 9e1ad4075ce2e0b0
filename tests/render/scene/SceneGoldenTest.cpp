/*
 * Draws one fixed scene and compares the whole frame with a stored picture, then checks that the
 * comparison itself can fail. Both golden tests build the node tree anew through layeredScene,
 * clear to black, render, and call expectMatchesGolden with a channel tolerance of 2. The second
 * moves one named child first, so the same golden serves as the wrong answer. The last test feeds
 * compareImages tiny hand-made images and needs no rendered frame.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Color4B.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/RenderFixture.h"

namespace {

using engine::Color4B;
using engine::Color4F;
using engine::Vec2;
using testsupport::ImageDifference;
using testsupport::RgbaImage;

constexpr char kGolden[] = "scene_layers_drawing_clipping";

// Whole frames against golden images, for pictures too rich to check pixel by pixel.
class SceneGoldenTest : public testsupport::RenderFixture {
protected:
    // A slate background, a red triangle with a white dot, and a yellow layer seen
    // through a diamond stencil on the right.
    engine::Scene* layeredScene()
    {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(Color4B(40, 60, 80, 255)));

        engine::DrawNode* drawing = engine::DrawNode::create();
        drawing->drawTriangle(Vec2(100, 100), Vec2(300, 100), Vec2(200, 320), Color4F(0.9f, 0.1f, 0.1f, 1.0f));
        drawing->drawDot(Vec2(200, 170), 30.0f, Color4F(1.0f, 1.0f, 1.0f, 1.0f));
        // The name is the handle by which the mismatch test finds this node again and moves it.
        drawing->setName("drawing");
        scene->addChild(drawing);

        engine::DrawNode* diamond = engine::DrawNode::create();
        const Vec2 corners[] = {Vec2(600, 135), Vec2(720, 255), Vec2(600, 375), Vec2(480, 255)};
        diamond->drawPolygon(corners, 4, Color4F(0.0f, 1.0f, 0.0f, 1.0f), 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
        engine::ClippingNode* clipper = engine::ClippingNode::create(diamond);
        // The layer is 300 high while the diamond reaches y = 375, so the clipped shape also shows
        // where the layer ends.
        clipper->addChild(engine::LayerColor::create(Color4B(240, 200, 40, 255), 850.0f, 300.0f));
        scene->addChild(clipper);
        return scene;
    }
};

TEST_F(SceneGoldenTest, LayersDrawingAndClippingTogether)
{
    clear(0, 0, 0);
    renderFrame(layeredScene());
    expectMatchesGolden(kGolden, 2);
}

TEST_F(SceneGoldenTest, AFrameUnlikeItsGoldenFailsAndLeavesPicturesOfBoth)
{
    if (testsupport::rewritingGoldens()) {
        GTEST_SKIP() << "the goldens are being rewritten";
    }
    const std::string difference = testsupport::testOutputPath(std::string(kGolden) + ".difference.png");
    // A picture left by an earlier run would let readPng succeed below even if this run wrote
    // none.
    std::filesystem::remove(difference);
    clear(0, 0, 0);
    engine::Scene* scene = layeredScene();
    // Moving the triangle and dot 40 to the right changes far more than rounding could, so the
    // tolerance of 2 cannot hide it.
    scene->getChildByName("drawing")->setPosition(Vec2(40, 0));
    renderFrame(scene);
    EXPECT_NONFATAL_FAILURE(expectMatchesGolden(kGolden, 2), "pixels differ by more than 2");
    RgbaImage map;
    ASSERT_TRUE(testsupport::readPng(difference, map));
    EXPECT_EQ(map.width, 850);
    // A missing golden has to fail as well, or a misspelt name would pass unnoticed.
    EXPECT_NONFATAL_FAILURE(expectMatchesGolden("no_such_golden", 2), "no golden image");
}

TEST(ImageComparisonTest, EachChannelMayDifferByTheToleranceAndNoMore)
{
    const RgbaImage golden{2, 1, {10, 20, 30, 255, 10, 20, 30, 255}};
    const RgbaImage within{2, 1, {12, 18, 30, 255, 10, 20, 32, 253}};
    // Green in the second pixel is 23 against 20, a difference of 3, so one pixel at (1, 0) is
    // counted.
    const RgbaImage beyond{2, 1, {10, 20, 30, 255, 10, 23, 30, 255}};
    const RgbaImage taller{2, 2, std::vector<uint8_t>(16, 0)};

    EXPECT_EQ(testsupport::compareImages(within, golden, 2).differingPixels, 0);
    const ImageDifference off = testsupport::compareImages(beyond, golden, 2);
    EXPECT_TRUE(off.sameSize);
    EXPECT_EQ(off.differingPixels, 1);
    EXPECT_EQ(off.largestChannelDifference, 3);
    EXPECT_EQ(off.firstX, 1);
    EXPECT_EQ(off.firstY, 0);
    EXPECT_FALSE(testsupport::compareImages(taller, golden, 2).sameSize);
}

} // namespace
