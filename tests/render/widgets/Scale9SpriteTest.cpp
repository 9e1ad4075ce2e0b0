#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::extension::Scale9Sprite;
using widgetrender::rgbNear;

// Nine cells of distinct colours, row by row from the top left.
const std::array<std::array<uint8_t, 3>, 9> kCellColours = {{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 0},
    {255, 0, 255},
    {0, 255, 255},
    {255, 128, 0},
    {128, 0, 255},
    {255, 255, 255},
}};

// A width x height image cut into a 3 x 3 grid of equal coloured cells.
std::array<uint8_t, 4> gridColour(int x, int y, int width, int height)
{
    const auto& c = kCellColours[static_cast<size_t>((y * 3 / height) * 3 + x * 3 / width)];
    return {c[0], c[1], c[2], 255};
}

const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>grid.png</key>
        <dict><key>frame</key><string>{{0,0},{30,15}}</string><key>offset</key><string>{0,0}</string>
              <key>sourceSize</key><string>{30,15}</string><key>rotated</key><false/></dict>
        <key>grid-turned.png</key>
        <dict><key>frame</key><string>{{32,0},{30,15}}</string><key>offset</key><string>{0,0}</string>
              <key>sourceSize</key><string>{30,15}</string><key>rotated</key><true/></dict>
    </dict>
    <key>metadata</key>
    <dict><key>format</key><integer>2</integer></dict>
</dict>
</plist>
)";

class Scale9SpriteTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        writePng("grid.png", 30, 30,
            widgetrender::makeImage(30, 30, [](int x, int y) { return gridColour(x, y, 30, 30); }));
        // A 64 x 32 sheet: the 30 x 15 grid plain at (0, 0), and turned clockwise
        // (15 wide, 30 high) at (32, 0).
        writePng("sheet.png", 64, 32, widgetrender::makeImage(64, 32, [](int x, int y) -> std::array<uint8_t, 4> {
            if (x < 30 && y < 15) {
                return gridColour(x, y, 30, 15);
            }
            if (x >= 32 && x < 47 && y < 30) {
                // Turned row y, column c shows the grid's row (14 - c), column y.
                return gridColour(y, 14 - (x - 32), 30, 15);
            }
            return {0, 0, 0, 0};
        }));
        writeText("sheet.plist", kSheet);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    }

    // A sliced image at (x, y), anchor bottom-left, drawn with nearest filtering.
    Scale9Sprite* place(Scale9Sprite* sprite, float x, float y)
    {
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(Vec2(x, y));
        scene->addChild(sprite);
        return sprite;
    }

    Scale9Sprite* fromFile(const Rect& capInsets = Rect::ZERO)
    {
        Scale9Sprite* sprite = Scale9Sprite::create();
        EXPECT_TRUE(sprite->initWithFile("grid.png", Rect::ZERO, capInsets));
        engine::TextureCache::getInstance()->getTextureForKey("grid.png")->setAliasTexParameters();
        return sprite;
    }

    // The slice drawn at local z 0.
    static engine::Sprite* centreSlice(Scale9Sprite* sprite)
    {
        for (engine::Node* child : sprite->getChildren()) {
            auto* slice = dynamic_cast<engine::Sprite*>(child);
            if (slice != nullptr && child->getLocalZOrder() == 0) {
                return slice;
            }
        }
        return nullptr;
    }

    // Checks the colour of the image cell (column, row from the top) at a screen point.
    void expectCell(int x, int y, int column, int row)
    {
        const auto& c = kCellColours[static_cast<size_t>(row * 3 + column)];
        EXPECT_TRUE(rgbNear(pixelAtGL(x, y), c[0], c[1], c[2]))
            << "at " << x << "," << y << " cell " << column << "," << row;
    }

    // The nine regions of a sliced image drawn at (x0, y0): columns end at x0 + xs[i],
    // rows (from the bottom) at y0 + ys[i]. Samples one pixel inside each edge of each.
    void expectRegions(int x0, int y0, const std::array<int, 3>& xs, const std::array<int, 3>& ys)
    {
        int left = 0;
        for (int column = 0; column < 3; ++column) {
            int bottom = 0;
            for (int screenRow = 0; screenRow < 3; ++screenRow) {
                const int row = 2 - screenRow;
                for (const int x : {x0 + left, x0 + xs[static_cast<size_t>(column)] - 1}) {
                    for (const int y : {y0 + bottom, y0 + ys[static_cast<size_t>(screenRow)] - 1}) {
                        expectCell(x, y, column, row);
                    }
                }
                bottom = ys[static_cast<size_t>(screenRow)];
            }
            left = xs[static_cast<size_t>(column)];
        }
    }
};

TEST_F(Scale9SpriteTest, DefaultInsetsCutEqualThirdsAndStretchOnlyTheMiddle)
{
    Scale9Sprite* sprite = place(fromFile(), 100, 100);
    EXPECT_TRUE(sprite->getImageSize().equals(Size(30, 30)));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(30, 30)));
    sprite->setPreferredSize(Size(90, 60));
    renderScene();
    engine::Sprite* centre = centreSlice(sprite);
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->getContentSize().equals(Size(10, 10)));
    EXPECT_FLOAT_EQ(centre->getScaleX(), 7.0f);
    EXPECT_FLOAT_EQ(centre->getScaleY(), 4.0f);
    // Corners stay 10 x 10; the right column starts at x 80.
    expectRegions(100, 100, {10, 80, 90}, {10, 50, 60});
    EXPECT_TRUE(rgbNear(pixelAtGL(190, 130), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(130, 160), 0, 0, 0));
}

TEST_F(Scale9SpriteTest, CapInsetsChooseTheCells)
{
    // Insets (5, 5, 20, 20): corners 5 x 5, centre 20 x 20.
    Scale9Sprite* sprite = place(fromFile(Rect(5, 5, 20, 20)), 100, 100);
    sprite->setPreferredSize(Size(60, 50));
    renderScene();
    ASSERT_NE(centreSlice(sprite), nullptr);
    EXPECT_TRUE(centreSlice(sprite)->getContentSize().equals(Size(20, 20)));
    // Left column 0..5 shows image columns 0..5 (cell column 0); the right column
    // starts at 55.
    expectCell(102, 102, 0, 2);
    expectCell(157, 102, 2, 2);
    expectCell(157, 147, 2, 0);
    EXPECT_TRUE(rgbNear(pixelAtGL(160, 120), 0, 0, 0));

    // Re-slicing keeps the displayed size.
    sprite->setPreferredSize(Size(200, 50));
    sprite->setCapInsets(Rect(10, 10, 10, 10));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(200, 50)));
    EXPECT_TRUE(sprite->getCapInsets().equals(Rect(10, 10, 10, 10)));
}

TEST_F(Scale9SpriteTest, TheSameInsetsAgainKeepTheSlices)
{
    Scale9Sprite* sprite = place(fromFile(Rect(5, 5, 20, 20)), 100, 100);
    sprite->setPreferredSize(Size(60, 50));
    engine::Sprite* centre = centreSlice(sprite);
    ASSERT_NE(centre, nullptr);
    centre->retain();
    sprite->setCapInsets(Rect(5, 5, 20, 20));
    EXPECT_EQ(centre->getParent(), sprite);
    EXPECT_EQ(centreSlice(sprite), centre);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(60, 50)));
    EXPECT_TRUE(sprite->getPreferredSize().equals(Size(60, 50)));

    // Other insets cut the picture again.
    sprite->setCapInsets(Rect(10, 10, 10, 10));
    EXPECT_EQ(centre->getParent(), nullptr);
    ASSERT_NE(centreSlice(sprite), nullptr);
    EXPECT_TRUE(centreSlice(sprite)->getContentSize().equals(Size(10, 10)));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(60, 50)));
    centre->release();
    renderScene();
    expectCell(102, 102, 0, 2);
    expectCell(157, 147, 2, 0);
}

TEST_F(Scale9SpriteTest, InsetDistancesBecomeCapInsets)
{
    Scale9Sprite* sprite = fromFile();
    sprite->setInsetLeft(4);
    EXPECT_TRUE(sprite->getCapInsets().equals(Rect(4, 0, 26, 30)));
    sprite->setInsetBottom(6);
    EXPECT_TRUE(sprite->getCapInsets().equals(Rect(4, 0, 26, 24)));
    sprite->setInsetLeft(0);
    sprite->setInsetBottom(0);
    EXPECT_TRUE(sprite->getCapInsets().equals(Rect::ZERO));
}

TEST_F(Scale9SpriteTest, ZeroWidthCentreKeepsTheBordersAtTheEdges)
{
    // The centre column has no width: the right column is image columns 10..30.
    Scale9Sprite* sprite = place(fromFile(Rect(10, 10, 0, 10)), 100, 100);
    sprite->setPreferredSize(Size(90, 60));
    renderScene();
    engine::Sprite* centre = centreSlice(sprite);
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(std::isfinite(centre->getScaleX()));
    EXPECT_TRUE(std::isfinite(centre->getScaleY()));
    expectCell(101, 101, 0, 2);
    expectCell(171, 101, 1, 2);
    expectCell(188, 101, 2, 2);
    expectCell(188, 158, 2, 0);
    // Nothing between the borders.
    EXPECT_TRUE(rgbNear(pixelAtGL(140, 130), 0, 0, 0));
}

TEST_F(Scale9SpriteTest, SmallerThanItsBordersItSqueezesThemIntoItsBox)
{
    struct Case {
        float width;
        float height;
    };
    // Borders of 10 on each side: 20 x 20 at the least.
    for (const Case c : {Case{8, 60}, Case{60, 8}, Case{6, 6}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Scale9Sprite* sprite = place(fromFile(), 100, 100);
        sprite->setPreferredSize(Size(c.width, c.height));
        renderScene();
        for (int x = 70; x < 190; ++x) {
            for (int y = 70; y < 190; ++y) {
                const bool inside = x >= 100 && x < 100 + c.width && y >= 100 && y < 100 + c.height;
                if (!inside && !rgbNear(pixelAtGL(x, y), 0, 0, 0)) {
                    ADD_FAILURE() << "drawn outside its box at " << x << "," << y;
                    x = y = 1000;
                }
            }
        }
        // The left border still starts it and the right border ends it.
        expectCell(100, 100, 0, 2);
        expectCell(100 + static_cast<int>(c.width) - 1, 100 + static_cast<int>(c.height) - 1, 2, 0);
        sprite->removeFromParent();
    }
}

TEST_F(Scale9SpriteTest, InsetsOutsideTheImageAreClampedAndLogged)
{
    Scale9Sprite* sprite = place(fromFile(Rect(20, 20, 20, 20)), 100, 100);
    EXPECT_TRUE(logged("cap insets (20, 20, 20, 20) reach outside the 30 x 30 image; (20, 20, 10, 10) used"));
    sprite->setPreferredSize(Size(60, 60));
    renderScene();
    for (engine::Node* child : sprite->getChildren()) {
        EXPECT_GE(child->getContentSize().width, 0.0f);
        EXPECT_GE(child->getContentSize().height, 0.0f);
    }
    // The left border keeps 20 of the image's columns: cells 0 and 1.
    expectCell(105, 105, 0, 2);
    expectCell(115, 105, 1, 2);
}

TEST_F(Scale9SpriteTest, RotatedFrameShowsWhatTheUnrotatedOneShows)
{
    engine::TextureCache::getInstance()->getTextureForKey("sheet.png")->setAliasTexParameters();
    Scale9Sprite* plain = Scale9Sprite::create();
    ASSERT_TRUE(plain->initWithSpriteFrameName("grid.png"));
    Scale9Sprite* turned = Scale9Sprite::create();
    ASSERT_TRUE(turned->initWithSpriteFrameName("grid-turned.png", Rect(5, 2, 20, 11)));
    turned->setCapInsets(Rect::ZERO);
    for (Scale9Sprite* sprite : {plain, turned}) {
        EXPECT_TRUE(sprite->getImageSize().equals(Size(30, 15)));
        sprite->setPreferredSize(Size(90, 45));
    }
    place(plain, 100, 100);
    place(turned, 300, 100);
    renderScene();
    for (int y = 100; y < 145; y += 2) {
        for (int x = 0; x < 90; x += 2) {
            const auto a = pixelAtGL(100 + x, y);
            ASSERT_TRUE(rgbNear(pixelAtGL(300 + x, y), a[0], a[1], a[2])) << "at " << x << "," << y;
        }
    }
    expectRegions(300, 100, {10, 80, 90}, {5, 40, 45});
}

TEST_F(Scale9SpriteTest, ColourReachesTheSlicesOnceAnImageIsLoaded)
{
    // Before an image there is nothing to colour: the colour is lost.
    Scale9Sprite* sprite = Scale9Sprite::create();
    sprite->setColor(engine::Color3B(0, 0, 0));
    EXPECT_EQ(sprite->getColor(), engine::Color3B::WHITE);
    ASSERT_TRUE(sprite->initWithFile("grid.png"));
    engine::TextureCache::getInstance()->getTextureForKey("grid.png")->setAliasTexParameters();
    place(sprite, 100, 100);

    // Half red: the white corner cell shows (128, 0, 0); re-slicing keeps it.
    sprite->setColor(engine::Color3B(128, 0, 0));
    sprite->setCapInsets(Rect(10, 10, 10, 10));
    sprite->setOpacity(255);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(125, 101), 128, 0, 0));
}

TEST_F(Scale9SpriteTest, UnknownImagesLeaveAnEmptySprite)
{
    Scale9Sprite* sprite = Scale9Sprite::create();
    EXPECT_FALSE(sprite->initWithSpriteFrameName("nope.png"));
    EXPECT_TRUE(logged("no sprite frame named nope.png"));
    EXPECT_TRUE(sprite->initWithFile("missing.png"));
    EXPECT_TRUE(sprite->getImageSize().equals(Size::ZERO));
    sprite->setPreferredSize(Size(50, 50));
    sprite->setCapInsets(Rect(1, 1, 1, 1));
    place(sprite, 100, 100);
    renderScene(0, 0, 40);
    EXPECT_TRUE(rgbNear(pixelAtGL(125, 125), 0, 0, 40));
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);

    // A frame that exists replaces nothing of the old until it loads.
    ASSERT_TRUE(sprite->initWithSpriteFrameName("grid.png"));
    EXPECT_TRUE(sprite->getImageSize().equals(Size(30, 15)));
}

} // namespace
