/*
 * Checks how sprites pick their texture, blend function, quad corners and colours, and when they
 * queue drawing. Most tests build a sprite from a small white texture, change one property and
 * read the quad or the getters straight away, with no frame drawn. The last test calls draw and
 * render by hand and counts batches. Files, caches and the log come from the base fixture, which
 * resets them for each test.
 */
#include <gtest/gtest.h>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using engine::BlendFunc;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Texture2D;
using engine::Vec2;
using engine::Vec3;

class SpriteTest : public spritetest::SpriteRenderTest {
protected:
    // A 64 x 32 texture from a file in the resource folder.
    Texture2D* texture64x32()
    {
        // Plain white is enough, as the tests look at rectangles, coordinates and vertex colours,
        // not at the image. The texture comes from the cache, so callers do not release it.
        writePng("t.png", 64, 32, std::vector<uint8_t>(64 * 32 * 4, 255));
        return engine::TextureCache::getInstance()->addImage("t.png");
    }
};

::testing::AssertionResult texIs(const engine::Tex2F& t, float u, float v)
{
    // Texture coordinates are fractions of the texture. One texel here is 1/64 or 1/32, far above
    // the tolerance, so a shift by one texel still fails.
    if (std::abs(t.u - u) < 1e-6f && std::abs(t.v - v) < 1e-6f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << t.u << ", " << t.v << ") is not (" << u << ", " << v << ")";
}

::testing::AssertionResult vertexIs(const Vec3& p, float x, float y)
{
    if (std::abs(p.x - x) < 1e-4f && std::abs(p.y - y) < 1e-4f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
}

TEST_F(SpriteTest, PlainSpriteShowsTheSharedWhiteTexture)
{
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(Size::ZERO));
    EXPECT_TRUE(sprite->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    // The caches start empty for each test, so the entry found under this key was put there by
    // creating the sprite above.
    Texture2D* white = engine::TextureCache::getInstance()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(sprite->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    // Blend function and opacity mode go together: straight alpha leaves RGB alone, while the
    // premultiplied texture further down has opacity multiplied into RGB.
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::STRAIGHT_ALPHA);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(sprite->getBatchNode(), nullptr);
    EXPECT_EQ(sprite->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);

    // A textured sprite going back to "no texture" gets the same white texture again.
    Sprite* other = Sprite::createWithTexture(texture64x32());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getBlendFunc(), BlendFunc::PREMULTIPLIED_ALPHA);
    EXPECT_TRUE(other->isOpacityModifyRGB());
    EXPECT_TRUE(other->getContentSize().equals(Size(64, 32)));
    // The cast picks the texture overload; setTexture also takes a file name, and a bare nullptr
    // would fit both.
    other->setTexture(static_cast<Texture2D*>(nullptr));
    EXPECT_EQ(other->getTexture(), white);
    EXPECT_EQ(other->getBlendFunc(), BlendFunc::STRAIGHT_ALPHA);
    EXPECT_FALSE(other->isOpacityModifyRGB());
}

// Failure has two forms here: the create functions return null, while the setters log and leave an
// existing sprite as it was.
TEST_F(SpriteTest, MissingImagesAndFramesGiveNullOrLeaveTheSpriteAlone)
{
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_TRUE(logged("missing.png"));
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::create("missing.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope"), nullptr);
    EXPECT_TRUE(logged("nope"));
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    // A frame whose file cannot be loaded.
    SpriteFrame* lost = SpriteFrame::create("gone.png", Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4));
    EXPECT_EQ(Sprite::createWithSpriteFrame(lost), nullptr);
    EXPECT_TRUE(logged("gone.png"));

    Texture2D* texture = texture64x32();
    // The rectangle is neither at the origin nor of full size, so a setter that fell back to the
    // whole texture would show in the last check.
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(8, 8, 16, 8));
    ASSERT_NE(sprite, nullptr);
    sprite->setTexture("missing-too.png");
    sprite->setSpriteFrame("nope-again");
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    sprite->setSpriteFrame(lost);
    sprite->setDisplayFrameWithAnimationName("no-animation", 0);
    EXPECT_TRUE(logged("missing-too.png"));
    EXPECT_TRUE(logged("nope-again"));
    EXPECT_TRUE(logged("no-animation"));
    // Checked once after the five failing setters, so a change made by any of them that was not
    // undone is noticed here.
    EXPECT_EQ(sprite->getTexture(), texture);
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(8, 8, 16, 8)));
}

TEST_F(SpriteTest, TrimmedFrameIsPlacedInsideItsUntrimmedBox)
{
    Texture2D* texture = texture64x32();
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 60, 40), false, Vec2(10, -5), Size(100, 100));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(100, 100)));
    // The frame offset is measured between the centres of the two boxes: x = 10 + (100 - 60) / 2 =
    // 30 and y = -5 + (100 - 40) / 2 = 25. Adding the 60 x 40 rectangle gives the top-right corner
    // (90, 65).
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(30, 25)));
    EXPECT_TRUE(vertexIs(sprite->getQuad().bl.vertices, 30, 25));
    EXPECT_TRUE(vertexIs(sprite->getQuad().tr.vertices, 90, 65));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));

    sprite->setFlippedX(true);
    // A flip negates the frame offset on its axis before centring: x = -10 + 20 = 10, and below, y
    // = 5 + 30 = 35.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(10, 25)));
    sprite->setFlippedY(true);
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(10, 35)));

    // The frame read back is in pixels and shows the same image.
    SpriteFrame* back = sprite->getSpriteFrame();
    EXPECT_TRUE(back->getRectInPixels().equals(Rect(0, 0, 60, 40)));
    // Both flips are still on, yet the frame carries the unflipped offset: flipping belongs to the
    // sprite, not to the frame.
    EXPECT_TRUE(back->getOffsetInPixels().equals(Vec2(10, -5)));
    EXPECT_TRUE(back->getOriginalSizeInPixels().equals(Size(100, 100)));
    EXPECT_TRUE(sprite->isFrameDisplayed(back));
    // One more row in the rectangle is enough to make it a different frame, even with the same
    // texture.
    EXPECT_FALSE(sprite->isFrameDisplayed(SpriteFrame::createWithTexture(texture, Rect(0, 0, 60, 41))));
}

TEST_F(SpriteTest, TextureCoordinatesFollowRotationAndFlips)
{
    Texture2D* texture = texture64x32(); // W = 64, H = 32
    // Rectangle (16, 8, 8, 16): unrotated u 0.25..0.375, v 0.25..0.75; rotated the
    // texture holds it as 16 wide and 8 high: u 0.25..0.5, v 0.25..0.5.
    const float l = 0.25f, r = 0.375f, t = 0.25f, b = 0.75f;
    // With width and height swapped, rr = (16 + 16) / 64 and rb = (8 + 8) / 32. In the plain
    // rotated case the sprite's bottom-left corner takes the top-left of this area, and its bottom
    // edge runs down the area's left side.
    const float rl = 0.25f, rr = 0.5f, rt = 0.25f, rb = 0.5f;
    const struct {
        bool rotated, flipX, flipY;
        // Each pair is u, v. v grows downwards in the image, so an unflipped, unrotated sprite has
        // the larger v at its bottom corners.
        float bl[2], br[2], tl[2], tr[2];
    } cases[] = {
        {false, false, false, {l, b}, {r, b}, {l, t}, {r, t}},
        {false, true, false, {r, b}, {l, b}, {r, t}, {l, t}},
        {false, false, true, {l, t}, {r, t}, {l, b}, {r, b}},
        {true, false, false, {rl, rt}, {rl, rb}, {rr, rt}, {rr, rb}},
        // Rotated: flipping x swaps top and bottom, flipping y swaps left and right.
        {true, true, false, {rl, rb}, {rl, rt}, {rr, rb}, {rr, rt}},
        {true, false, true, {rr, rt}, {rr, rb}, {rl, rt}, {rl, rb}},
    };
    for (const auto& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(16, 8, 8, 16), c.rotated);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        const engine::TexturedQuad& quad = sprite->getQuad();
        // texIs knows nothing of the table, so the trace tells which case a failure belongs to.
        SCOPED_TRACE(testing::Message() << "rotated " << c.rotated << " flipX " << c.flipX << " flipY " << c.flipY);
        EXPECT_TRUE(texIs(quad.bl.texCoords, c.bl[0], c.bl[1]));
        EXPECT_TRUE(texIs(quad.br.texCoords, c.br[0], c.br[1]));
        EXPECT_TRUE(texIs(quad.tl.texCoords, c.tl[0], c.tl[1]));
        EXPECT_TRUE(texIs(quad.tr.texCoords, c.tr[0], c.tr[1]));
    }
}

TEST_F(SpriteTest, OpacityPremultipliesVertexColoursOnlyWhenAsked)
{
    Sprite* sprite = Sprite::createWithTexture(texture64x32());
    ASSERT_TRUE(sprite->isOpacityModifyRGB());
    sprite->setOpacity(128);
    // White times opacity: 255 * 128 / 255 = 128 in each channel. The three checks read different
    // corners, since a colour change must reach the whole quad.
    EXPECT_EQ(sprite->getQuad().tl.colors, engine::Color4B(128, 128, 128, 128));
    sprite->setColor(engine::Color3B(255, 100, 0));
    // Green is 100 * 128 / 255, about 50.2, stored as 50.
    EXPECT_EQ(sprite->getQuad().br.colors, engine::Color4B(128, 50, 0, 128));

    sprite->setOpacityModifyRGB(false);
    // Full colour is back with alpha still 128, so the sprite must keep its own colour and not
    // work from the already multiplied vertices.
    EXPECT_EQ(sprite->getQuad().bl.colors, engine::Color4B(255, 100, 0, 128));
}

TEST_F(SpriteTest, DisplayFrameFromAnAnimation)
{
    Texture2D* texture = texture64x32();
    auto* animation = engine::Animation::create();
    animation->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8)));
    animation->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(8, 0, 16, 8)));
    engine::AnimationCache::getInstance()->addAnimation(animation, "walk");

    // Starts on the whole 64 x 32 texture, so the change to the second frame's rectangle can be
    // seen.
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(8, 0, 16, 8)));
    // Indices start at 0, so with two frames 2 is the first one past the end. It is logged and the
    // sprite keeps frame 1.
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    EXPECT_TRUE(logged("walk has no frame 2"));
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(8, 0, 16, 8)));
}

TEST_F(SpriteTest, SpriteOutsideTheWindowQueuesNothingUntilItsTransformChanges)
{
    Sprite* sprite = Sprite::createWithTexture(texture64x32());
    engine::Mat4 outside;
    // The window is 850 x 510, so a 64 x 32 sprite moved by 2000 lies well outside it, and one
    // moved by 100 lies fully inside.
    outside.translate(2000.0f, 2000.0f, 0.0f);
    engine::Mat4 inside;
    inside.translate(100.0f, 100.0f, 0.0f);

    // The dirty flag asks draw to test the bounds again; the result is kept in the sprite and used
    // by later calls without the flag.
    sprite->draw(renderer, outside, engine::Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_FALSE(sprite->isInsideBounds());
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);

    // Unchanged transform: the last result stands, even for another matrix.
    sprite->draw(renderer, inside, 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);

    sprite->draw(renderer, inside, engine::Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_TRUE(sprite->isInsideBounds());
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
}

} // namespace
