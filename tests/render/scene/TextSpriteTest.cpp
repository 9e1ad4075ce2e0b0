/*
 * Renders system-font text into textures, shows them as sprites over a coloured background and
 * reads the frame back. Glyph shapes depend on the platform's fonts, so the test counts pixels of
 * the expected colours inside each text's box and compares sizes instead of matching an image.
 */
#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using engine::Sprite;
using spritetest::rgbNear;

class TextSpriteTest : public spritetest::SpriteRenderTest {
protected:
    // A sprite of the text with its bottom-left corner at (x, y).
    Sprite* textSprite(const char* text, const engine::FontDefinition& font, float x, float y)
    {
        auto* texture = new engine::Texture2D();
        EXPECT_TRUE(texture->initWithString(text, font));
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Drops the reference that came with new. The sprite holds its own by now, so the texture
        // lives as long as the sprite; releasing before the sprite is made would destroy it.
        texture->release();
        // With the anchor in the corner, the position is also the origin of the box that count()
        // scans.
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(x, y);
        return sprite;
    }

    // Pixels inside the rectangle (design coordinates) that have exactly this colour.
    int count(int x0, int y0, int width, int height, int r, int g, int b) const
    {
        int found = 0;
        for (int y = y0; y < y0 + height; ++y) {
            for (int x = x0; x < x0 + width; ++x) {
                // One step per channel is allowed for rounding. Antialiased edge pixels mix two
                // colours and mostly miss the match, so solid areas make up the count.
                found += rgbNear(pixelAtGL(x, y), r, g, b, 1) ? 1 : 0;
            }
        }
        return found;
    }
};

TEST_F(TextSpriteTest, ASystemFontTextShowsItsFillAndOutlineOverTheSceneUndarkened)
{
    engine::FontDefinition title;
    title.fontName = "Marker Felt";
    title.fontSize = 40;
    title.fontFillColor = engine::Color3B(255, 221, 68);
    title.stroke.strokeEnabled = true;
    title.stroke.strokeColor = engine::Color3B(120, 50, 10);
    title.stroke.strokeSize = 2.0f;
    engine::FontDefinition body;
    body.fontName = "微软雅黑";
    body.fontSize = 22;
    body.dimensions = engine::Size(300, 0);
    body.alignment = engine::TextHAlignment::LEFT;

    engine::Node* root = engine::Node::create();
    Sprite* heading = textSprite("订单完成 x 3", title, 40, 400);
    Sprite* text = textSprite("今天的客人特别多，请尽快上菜！Serve them quickly.", body, 40, 250);
    root->addChild(heading);
    root->addChild(text);
    clear(150, 60, 40);
    renderFrame(root);

    const engine::Size headingSize = heading->getContentSize();
    const int w = static_cast<int>(headingSize.width);
    const int h = static_cast<int>(headingSize.height);
    EXPECT_GT(count(40, 400, w, h, 255, 221, 68), 100) << "solid fill, not darkened by the blend";
    EXPECT_GT(count(40, 400, w, h, 120, 50, 10), 100) << "outline";
    EXPECT_TRUE(rgbNear(pixelAtGL(41, 401), 150, 60, 40)) << "the bitmap's transparent corner";
    // The 40-pixel strip to the right of the heading must be background throughout, hence exactly
    // 40 * h matches.
    EXPECT_EQ(count(40 + w, 400, 40, h, 150, 60, 40), 40 * h) << "nothing drawn beyond the text";

    const engine::Size bodySize = text->getContentSize();
    EXPECT_EQ(bodySize.width, 300.0f);
    engine::FontDefinition oneLine = body;
    // Zero dimensions lift the 300 width limit, so this measures a single line; the body must be
    // twice as high, that is, two lines.
    oneLine.dimensions = engine::Size::ZERO;
    EXPECT_EQ(bodySize.height, 2 * engine::Device::calculateStringSize("今", oneLine).height) << "wrapped once";
    // The body sets no fill colour, so its text is expected in the default white.
    EXPECT_GT(count(40, 250, 300, static_cast<int>(bodySize.height), 255, 255, 255), 100);
}

} // namespace
