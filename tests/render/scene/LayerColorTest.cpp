/*
 * Renders flat and gradient colour layers over a cleared target and compares pixels, draw counts
 * and corner colours with computed values. A layer is drawn as two triangles coloured at the
 * corners, so some tests read the four corner colours directly, without a frame, while others
 * render and sample the pixels between them. Blending, content size, a parent's colour and the
 * gradient's direction are varied in turn.
 */
#include "engine/scene/LayerColor.h"

#include <GLES2/gl2.h>

#include <array>

#include "engine/core/Color4B.h"
#include "engine/render/GLStateCache.h"
#include "engine/scene/LayerGradient.h"
#include "tests/support/RenderFixture.h"

namespace {

using engine::Color4B;
using engine::Color4F;
using engine::LayerColor;
using engine::LayerGradient;
using testsupport::rgbNear;

// Indices into getCornerColors(), so the values must keep the order in which a layer stores its
// corners.
enum Corner { LOWER_LEFT = 0, LOWER_RIGHT = 1, UPPER_LEFT = 2, UPPER_RIGHT = 3 };

class LayerColorTest : public testsupport::RenderFixture {};

TEST_F(LayerColorTest, TranslucentBlackOverWhiteReads135)
{
    clear(255, 255, 255);
    // Black at opacity 120 leaves 255 - 120 = 135 of the white beneath it.
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 120));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getBlendFunc(), engine::BlendFunc::STRAIGHT_ALPHA);
    // No size was passed to create, so the layer takes the window's width.
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 850.0f);
    renderFrame(layer);
    for (const auto& point : {std::pair<int, int>{0, 0}, {425, 255}, {849, 509}, {10, 500}}) {
        EXPECT_TRUE(rgbNear(pixelAtGL(point.first, point.second), 135, 135, 135)) << point.first << "," << point.second;
    }
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 6u); // two triangles, as the renderer's quads
}

// A layer whose every corner is opaque, under a blend that then gives its own colour,
// is drawn with blending off: the same pixels, without reading the target. Any other
// layer still blends.
TEST_F(LayerColorTest, OnlyALayerThatReplacesWhatIsUnderItDrawsWithoutBlending)
{
    // One table row is a gradient, a blend function, whether GL_BLEND must be on after the frame,
    // and the colour at the centre. Equal start and end colours make the gradient a flat layer, so
    // one class serves all rows.
    struct Case {
        const char* what;
        Color4B start;
        Color4B end;
        engine::BlendFunc blend;
        bool blends;
        std::array<int, 3> middle; // over blue (0, 0, 255)
    };
    const Case cases[] = {
        {"opaque, straight alpha", {255, 0, 0, 255}, {255, 0, 0, 255}, engine::BlendFunc::STRAIGHT_ALPHA, false,
            {255, 0, 0}},
        {"opaque, premultiplied", {0, 255, 0, 255}, {0, 255, 0, 255}, engine::BlendFunc::PREMULTIPLIED_ALPHA, false,
            {0, 255, 0}},
        {"opaque gradient", {255, 0, 0, 255}, {0, 255, 0, 255}, engine::BlendFunc::STRAIGHT_ALPHA, false,
            {128, 128, 0}},
        {"opaque, additive", {255, 0, 0, 255}, {255, 0, 0, 255}, engine::BlendFunc::ADDITIVE, true, {255, 0, 255}},
        {"translucent", {255, 0, 0, 128}, {255, 0, 0, 128}, engine::BlendFunc::STRAIGHT_ALPHA, true, {128, 0, 127}},
        {"gradient fading out", {255, 0, 0, 255}, {255, 0, 0, 0}, engine::BlendFunc::STRAIGHT_ALPHA, true,
            {128, 0, 127}},
    };
    for (const Case& test : cases) {
        clear(0, 0, 255);
        // Blending is switched on beforehand, so finding it off after the frame shows that drawing
        // the layer turned it off.
        glEnable(GL_BLEND);
        engine::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        LayerGradient* layer = LayerGradient::create(test.start, test.end);
        ASSERT_NE(layer, nullptr) << test.what;
        layer->setBlendFunc(test.blend);
        renderFrame(layer);
        // The GL state is checked as well as the pixels, because an opaque layer gives the same
        // pixels with blending on or off.
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, test.blends) << test.what;
        // Halfway between opaque red and opaque green each channel is 127.5. For the translucent
        // row, red gives 128 and the blue beneath keeps 255 - 128 = 127.
        EXPECT_TRUE(rgbNear(pixelAtGL(425, 255), test.middle[0], test.middle[1], test.middle[2], 2)) << test.what;
        EXPECT_EQ(renderer->getDrawnVertices(), 6u) << test.what;
    }
}

TEST_F(LayerColorTest, QuadFollowsContentSizeAndPosition)
{
    clear(0, 0, 255);
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 100.0f, 50.0f);
    layer->setPosition(engine::Vec2(10.0f, 20.0f));
    // The layer now covers x 10 to 210 and y 20 to 120. The point (200, 110) lies outside the
    // first size, which ended at (110, 70), so it is red only if the quad followed the change.
    layer->setContentSize(engine::Size(200.0f, 100.0f));
    renderFrame(layer);
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 110), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(11, 21), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(215, 60), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(100, 125), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(5, 60), 0, 0, 255));
}

TEST_F(LayerColorTest, CornerColoursFollowACascadingParent)
{
    LayerColor* parent = LayerColor::create(Color4B(255, 255, 255, 255));
    LayerColor* child = LayerColor::create(Color4B(200, 100, 50, 255));
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(51);
    parent->setColor(engine::Color3B(255, 0, 255));
    // The changes were made on the parent after the child was attached. The child's channels are
    // scaled by the parent's: green 100 * 0 / 255 = 0, blue 50 * 255 / 255 = 50, alpha 255 * 51 /
    // 255 = 51.
    const Color4F corner = child->getCornerColors()[UPPER_RIGHT];
    EXPECT_FLOAT_EQ(corner.a, 51.0f / 255.0f);
    EXPECT_FLOAT_EQ(corner.r, 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(corner.g, 0.0f);
    EXPECT_FLOAT_EQ(corner.b, 50.0f / 255.0f);
    child->setTag(3);
    EXPECT_EQ(child->getDescription(), "<LayerColor | Tag = 3>");
}

TEST_F(LayerColorTest, GradientRunsFromStartOnTopToEndAtTheBottom)
{
    clear(0, 0, 0);
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    ASSERT_NE(gradient, nullptr);
    renderFrame(gradient);
    // Both side columns and one between them, so a colour that varied along a row would fail too.
    for (int x : {0, 300, 849}) {
        EXPECT_TRUE(rgbNear(pixelAtGL(x, 509), 255, 0, 0, 2)) << "top row, x " << x;
        EXPECT_TRUE(rgbNear(pixelAtGL(x, 0), 0, 0, 255, 2)) << "bottom row, x " << x;
        EXPECT_TRUE(rgbNear(pixelAtGL(x, 255), 128, 0, 128, 2)) << "middle row, x " << x;
    }
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
}

TEST_F(LayerColorTest, GradientCornerRules)
{
    // Compressed along (1, 0): opaque red on the left edge, transparent on the right.
    LayerGradient* fade =
        LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(255, 0, 0, 0), engine::Vec2(1.0f, 0.0f));
    const Color4F* corners = fade->getCornerColors();
    EXPECT_NEAR(corners[LOWER_LEFT].a, 1.0f, 1e-5);
    EXPECT_NEAR(corners[UPPER_LEFT].a, 1.0f, 1e-5);
    EXPECT_NEAR(corners[LOWER_RIGHT].a, 0.0f, 1e-5);
    EXPECT_NEAR(corners[UPPER_RIGHT].a, 0.0f, 1e-5);
    // The end opacity of 0 shows in the corner alphas only; the node's own opacity stays at 255.
    EXPECT_FLOAT_EQ(fade->getOpacity(), 255);

    // Without compression the corners stop short of the pure colours.
    LayerGradient* plain = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 255));
    plain->setCompressedInterpolation(false);
    // From white to black the two values are 0.5 + 1 / (2 * sqrt(2)) = 0.854 and 0.5 - 1 / (2 *
    // sqrt(2)) = 0.146.
    EXPECT_NEAR(plain->getCornerColors()[UPPER_LEFT].r, 0.854f, 1e-3);
    EXPECT_NEAR(plain->getCornerColors()[LOWER_LEFT].r, 0.146f, 1e-3);

    // A zero vector draws the plain start colour at the node's opacity.
    LayerGradient* flat = LayerGradient::create(Color4B(0, 255, 0, 40), Color4B(0, 0, 255, 255), engine::Vec2::ZERO);
    // Alpha becomes 102 / 255 = 0.4, so the start colour's own 40 no longer counts, and the blue
    // end colour must not show in any corner.
    flat->setOpacity(102);
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(flat->getCornerColors()[corner].g, 1.0f);
        EXPECT_FLOAT_EQ(flat->getCornerColors()[corner].b, 0.0f);
        EXPECT_FLOAT_EQ(flat->getCornerColors()[corner].a, 0.4f);
    }

    // End colour, start opacity and vector changes take effect at once.
    LayerGradient* changing = LayerGradient::create();
    changing->setEndColor(engine::Color3B(0, 0, 255));
    changing->setStartOpacity(0);
    EXPECT_FLOAT_EQ(changing->getCornerColors()[LOWER_RIGHT].b, 1.0f);
    EXPECT_FLOAT_EQ(changing->getCornerColors()[UPPER_RIGHT].a, 0.0f);
    // Pointing the vector up swaps the ends, so the end colour's blue moves from the lower corners
    // to the upper ones.
    changing->setVector(engine::Vec2(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(changing->getCornerColors()[UPPER_RIGHT].b, 1.0f);
    EXPECT_EQ(changing->getDescription(), "<LayerGradient | Tag = -1>");
}

} // namespace
