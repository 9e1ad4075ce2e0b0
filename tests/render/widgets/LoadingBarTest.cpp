/*
 * Checks how a loading bar turns its percent into a visible length, both with a plain image and
 * with a nine-slice one. The fixture writes small images of known colours and place() puts a bar
 * into the scene at x = 100, which is why pixel checks add 100 to a column of the bar. The tests
 * then set a percent and either ask the bar's renderer for its size or call renderScene() and
 * measure the lit pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cmath>

#include "engine/scene/Sprite.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using engine::extension::Scale9Sprite;
using engine::ui::LoadingBar;
using Direction = engine::ui::LoadingBar::Direction;
using widgetrender::rgbNear;

// "bar.png" is 200 x 20: its left quarter red, the rest green. "blue.png" is 100 x 10.
class LoadingBarTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        writePng("bar.png", 200, 20, widgetrender::makeImage(200, 20, [](int x, int) {
            // The uneven colours tell cutting from squeezing: at 25 percent a cut bar is all red,
            // while a squeezed one would still show green.
            return x < 50 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 255, 0, 255};
        }));
        writePng("blue.png", 100, 10, widgetrender::solidImage(100, 10, 0, 0, 255));
        // A red border 10 pixels thick around a white 10 x 10 centre, matching the cap insets the
        // nine-slice tests set.
        writePng("frame.png", 30, 30, widgetrender::makeImage(30, 30, [](int x, int y) -> std::array<uint8_t, 4> {
            const bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
            return border ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{255, 255, 255, 255};
        }));
    }

    // The bar with its bottom-left corner at (100, 100).
    LoadingBar* place(LoadingBar* bar)
    {
        bar->setAnchorPoint(Vec2::ZERO);
        bar->setPosition(Vec2(100, 100));
        scene->addChild(bar);
        return bar;
    }

    // The columns of the bar's middle row that show anything but the black background.
    struct Span {
        // Columns count from the bar's left end, and "to" is one past the last lit column. Both
        // stay -1 when nothing is lit.
        int from = -1;
        int to = -1;
    };
    Span litSpan(int width, int y)
    {
        Span span;
        // Looking 20 columns past the width catches a bar that overruns its end. Columns left of
        // the bar are not looked at here.
        for (int x = 0; x < width + 20; ++x) {
            if (!rgbNear(pixelAtGL(100 + x, y), 0, 0, 0, 10)) {
                span.from = span.from < 0 ? x : span.from;
                span.to = x + 1;
            }
        }
        return span;
    }

    // The cast gives null for a renderer that is not a Sprite, and callers use the result
    // directly, so call this only while the bar shows a plain image.
    static Sprite* spriteOf(LoadingBar* bar) { return dynamic_cast<Sprite*>(bar->getVirtualRenderer()); }
};

TEST_F(LoadingBarTest, PercentCutsThePlainImageAndRefusesValuesOutOfRange)
{
    LoadingBar* bar = place(LoadingBar::create("bar.png"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getDescription(), "LoadingBar");
    EXPECT_FALSE(bar->isTouchEnabled());
    EXPECT_TRUE(bar->getContentSize().equals(Size(200, 20)));
    EXPECT_EQ(bar->getPercent(), 100.0f);

    bar->setPercent(25);
    EXPECT_EQ(spriteOf(bar)->getTextureRect().size.width, 50.0f);
    // NaN compares false with everything, so a test for "below 0 or above 100" alone would let it
    // through.
    for (const float refused : {150.0f, -1.0f, std::nanf("")}) {
        bar->setPercent(refused);
        EXPECT_EQ(bar->getPercent(), 25.0f);
    }
    EXPECT_TRUE(logged("percent 150 is outside 0..100; the bar keeps 25"));
    renderScene();
    Span span = litSpan(200, 110);
    EXPECT_EQ(span.from, 0);
    EXPECT_EQ(span.to, 50);
    EXPECT_TRUE(rgbNear(pixelAtGL(125, 110), 255, 0, 0));

    // Going back to 100 shows that the cut is taken from the whole image: measured on the 50
    // points left, the bar would end at 50.
    bar->setPercent(100);
    renderScene();
    span = litSpan(200, 110);
    EXPECT_EQ(span.to, 200);
}

TEST_F(LoadingBarTest, StretchedPlainBarKeepsItsShare)
{
    LoadingBar* bar = place(LoadingBar::create("bar.png"));
    bar->ignoreContentAdaptWithSize(false);
    bar->setContentSize(Size(400, 40));
    renderScene();
    bar->setPercent(50);
    renderScene();
    // 400 / 200 gives 2, and it must stay 2 after the cut. Half the image is 100 wide, drawn at
    // 200; scaling by the cut width would give 4.
    EXPECT_EQ(spriteOf(bar)->getScaleX(), 2.0f);
    const Span span = litSpan(400, 120);
    EXPECT_EQ(span.from, 0);
    EXPECT_EQ(span.to, 200);
    // The image's red quarter stretched to 100 points.
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 95, 120), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 105, 120), 0, 255, 0));
}

TEST_F(LoadingBarTest, PercentBeforeAnImageIsLostAndAFreshImageShowsWhole)
{
    LoadingBar* bar = place(LoadingBar::create());
    bar->setPercent(50);
    EXPECT_EQ(bar->getPercent(), 100.0f);
    EXPECT_TRUE(logged("percent 50 set before the bar has a length"));
    bar->loadTexture("bar.png");
    EXPECT_EQ(spriteOf(bar)->getTextureRect().size.width, 200.0f);

    bar->setPercent(30);
    bar->loadTexture("");
    EXPECT_FLOAT_EQ(spriteOf(bar)->getTextureRect().size.width, 60.0f);
    bar->loadTexture("blue.png");
    // The 30 percent set for the earlier image does not cut the new one, so the percent has to be
    // set again after loading.
    EXPECT_EQ(spriteOf(bar)->getTextureRect().size.width, 100.0f);
    EXPECT_TRUE(bar->getContentSize().equals(Size(100, 10)));
    bar->setPercent(30);
    EXPECT_FLOAT_EQ(spriteOf(bar)->getTextureRect().size.width, 30.0f);
}

TEST_F(LoadingBarTest, BarGrowingFromTheRightIsMirroredAndEndsAtTheRightEdge)
{
    LoadingBar* bar = place(LoadingBar::create("bar.png"));
    bar->setDirection(Direction::RIGHT);
    EXPECT_TRUE(spriteOf(bar)->isFlippedX());
    bar->setPercent(25);
    renderScene();
    const Span span = litSpan(200, 110);
    // A quarter of 200 is 50, so the bar covers columns 150 to 200. Mirroring puts the image's red
    // left quarter there.
    EXPECT_EQ(span.from, 150);
    EXPECT_EQ(span.to, 200);
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 175, 110), 255, 0, 0));

    bar->setDirection(static_cast<Direction>(5));
    EXPECT_EQ(bar->getDirection(), Direction::RIGHT);
    EXPECT_TRUE(logged("direction 5 is unknown"));
    bar->setDirection(Direction::LEFT);
    EXPECT_FALSE(spriteOf(bar)->isFlippedX());
    renderScene();
    EXPECT_EQ(litSpan(200, 110).from, 0);
}

TEST_F(LoadingBarTest, NineSliceBarShrinksItsPreferredWidth)
{
    LoadingBar* bar = place(LoadingBar::create("frame.png"));
    bar->setCapInsets(Rect(10, 10, 10, 10));
    bar->setScale9Enabled(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    // While nine-slice is on, a request to adapt to the content is ignored.
    bar->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    // Fetched after nine-slice is switched on, and not used once it is switched off again below.
    auto* renderer = dynamic_cast<Scale9Sprite*>(bar->getVirtualRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->getCapInsets().equals(Rect(10, 10, 10, 10)));

    bar->setContentSize(Size(200, 30));
    renderScene();
    bar->setPercent(0);
    EXPECT_EQ(renderer->getPreferredSize().width, 0.0f);
    bar->setPercent(50);
    EXPECT_TRUE(renderer->getPreferredSize().equals(Size(100, 30)));
    renderScene();
    const Span span = litSpan(200, 115);
    EXPECT_EQ(span.from, 0);
    EXPECT_EQ(span.to, 100);
    // The border keeps its 10 points at both ends of the shorter bar.
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 5, 115), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 50, 115), 255, 255, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 95, 115), 255, 0, 0));

    // Back to a plain image: the adapt mode comes back, the percent stays applied.
    bar->setScale9Enabled(false);
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize());
    // Half of the image's own 30 points, no longer half of the 200 set as content size.
    EXPECT_EQ(spriteOf(bar)->getTextureRect().size.width, 15.0f);
}

// A nine-slice bar shorter than its two borders squeezes them into its length: at a
// low percent nothing is drawn left of the bar's start or past its share.
TEST_F(LoadingBarTest, NineSliceBarBelowItsBordersStaysWithinItsShare)
{
    LoadingBar* bar = place(LoadingBar::create("frame.png"));
    bar->setCapInsets(Rect(10, 10, 10, 10));
    bar->setScale9Enabled(true);
    bar->setContentSize(Size(200, 30));
    // The two borders take 20 points, which is 10 percent of 200. So 1, 4 and 9 fall below them,
    // 10 meets them exactly and 30 leaves room for the centre.
    for (const int percent : {1, 4, 9, 10, 30}) {
        SCOPED_TRACE(percent);
        bar->setPercent(static_cast<float>(percent));
        renderScene();
        const int share = percent * 2;
        // Both start outside the scanned columns, so the first lit one replaces them; if nothing
        // is lit, the checks below fail.
        int from = 1000;
        int to = -1000;
        // Starts 40 columns left of the bar, unlike litSpan(), to catch borders drawn before its
        // start.
        for (int x = -40; x < 240; ++x) {
            if (!rgbNear(pixelAtGL(100 + x, 115), 0, 0, 0, 10)) {
                from = std::min(from, x);
                to = std::max(to, x + 1);
            }
        }
        EXPECT_EQ(from, 0) << "the bar starts at its left end";
        EXPECT_EQ(to, share) << "and ends at its share";
        EXPECT_TRUE(rgbNear(pixelAtGL(100, 115), 255, 0, 0)) << "its left border shows";
    }
}

TEST_F(LoadingBarTest, CloneShowsTheSameBar)
{
    LoadingBar* bar = LoadingBar::create("bar.png");
    bar->setDirection(Direction::RIGHT);
    bar->setPercent(40);
    auto* copy = dynamic_cast<LoadingBar*>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 40.0f);
    EXPECT_EQ(copy->getDirection(), Direction::RIGHT);
    // 40 percent of 200: the copy's renderer is already cut, without a frame being drawn.
    EXPECT_EQ(spriteOf(copy)->getTextureRect().size.width, 80.0f);
    EXPECT_TRUE(spriteOf(copy)->isFlippedX());

    LoadingBar* empty = LoadingBar::create();
    empty->setScale9Enabled(true);
    auto* emptyCopy = dynamic_cast<LoadingBar*>(empty->clone());
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_TRUE(emptyCopy->isScale9Enabled());
    EXPECT_EQ(emptyCopy->getPercent(), 100.0f);
}

} // namespace
