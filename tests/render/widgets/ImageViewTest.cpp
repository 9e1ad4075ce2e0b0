#include <gtest/gtest.h>

#include <array>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::ImageView;
using widgetrender::rgbNear;

// "frame.png": 30 x 30, a red 10-point border around a white centre.
class ImageViewTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        writePng("frame.png", 30, 30, widgetrender::makeImage(30, 30, [](int x, int y) -> std::array<uint8_t, 4> {
            const bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
            return border ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{255, 255, 255, 255};
        }));
        writePng("blue.png", 8, 4, widgetrender::solidImage(8, 4, 0, 0, 255));
    }

    // The image view with its bottom-left corner at (100, 100), nearest filtering.
    ImageView* place(ImageView* view)
    {
        engine::TextureCache::getInstance()->getTextureForKey("frame.png")->setAliasTexParameters();
        view->setAnchorPoint(Vec2::ZERO);
        view->setPosition(Vec2(100, 100));
        scene->addChild(view);
        return view;
    }
};

TEST_F(ImageViewTest, TakesItsImagesSizeAndKeepsItForAnEmptyName)
{
    ImageView* view = ImageView::create("frame.png");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->getContentSize().equals(Size(30, 30)));
    EXPECT_FALSE(view->isTouchEnabled());
    view->loadTexture("");
    EXPECT_TRUE(view->getContentSize().equals(Size(30, 30)));
    view->loadTexture("blue.png");
    EXPECT_TRUE(view->getContentSize().equals(Size(8, 4)));
}

TEST_F(ImageViewTest, StretchesWholeOrByItsNineSlices)
{
    ImageView* view = place(ImageView::create("frame.png"));
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(90, 90));
    renderScene();
    // Scaled as a whole: the border is three times as wide.
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 25, 145), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 35, 145), 255, 255, 255));

    // Insets stored while nine-slice is off take effect when it is switched on.
    view->setCapInsets(Rect(10, 10, 10, 10));
    view->setScale9Enabled(true);
    auto* renderer = dynamic_cast<engine::extension::Scale9Sprite*>(view->getVirtualRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->getCapInsets().equals(Rect(10, 10, 10, 10)));
    renderScene();
    // Only the middle stretches: the border stays 10 points wide.
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 8, 145), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 12, 145), 255, 255, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 78, 145), 255, 255, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 82, 145), 255, 0, 0));

    // Nine-slice refuses to adapt to the image; switching off restores the adapt mode.
    view->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    view->setScale9Enabled(false);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(view->getContentSize().equals(Size(90, 90)));
}

TEST_F(ImageViewTest, FlipsAndClonesTheImage)
{
    writePng("halves.png", 40, 20, widgetrender::makeImage(40, 20, [](int x, int) -> std::array<uint8_t, 4> {
        return x < 20 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 0, 255, 255};
    }));
    ImageView* model = ImageView::create("halves.png");
    model->setScale9Enabled(true);
    model->setContentSize(Size(40, 20));
    model->setFlippedX(true);
    auto* copy = dynamic_cast<ImageView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    copy->setAnchorPoint(Vec2::ZERO);
    copy->setPosition(Vec2(100, 100));
    scene->addChild(copy);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(105, 110), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(135, 110), 255, 0, 0));
}

// Nine-slice switched on before or after the image and then sized, as a layout file sizes
// it, ends the same, with the view adapting to its image or not; the view holds an image
// node only once there is an image.
TEST_F(ImageViewTest, NineSliceBeforeOrAfterTheImageEndsTheSame)
{
    for (const bool adapt : {true, false}) {
        SCOPED_TRACE(adapt ? "adapting" : "own size");
        scene->removeAllChildren();
        ImageView* after = ImageView::create();
        ImageView* before = ImageView::create();
        for (ImageView* view : {after, before}) {
            view->ignoreContentAdaptWithSize(adapt);
            view->setContentSize(Size(50, 40));
            view->setFlippedX(true);
        }
        after->loadTexture("frame.png");
        after->setCapInsets(Rect(10, 10, 10, 10));
        after->setScale9Enabled(true);
        before->setCapInsets(Rect(10, 10, 10, 10));
        before->setScale9Enabled(true);
        EXPECT_TRUE(before->getProtectedChildren().empty());
        before->loadTexture("frame.png");
        ASSERT_EQ(before->getProtectedChildren().size(), 1u);
        for (ImageView* view : {after, before}) {
            view->setContentSize(Size(90, 60));
        }

        EXPECT_EQ(before->isIgnoreContentAdaptWithSize(), after->isIgnoreContentAdaptWithSize());
        EXPECT_TRUE(before->getContentSize().equals(after->getContentSize()));
        EXPECT_TRUE(before->getCustomSize().equals(after->getCustomSize()));
        EXPECT_TRUE(before->getVirtualRendererSize().equals(after->getVirtualRendererSize()));
        auto* cut = dynamic_cast<engine::extension::Scale9Sprite*>(before->getVirtualRenderer());
        ASSERT_NE(cut, nullptr);
        EXPECT_TRUE(cut->getCapInsets().equals(Rect(10, 10, 10, 10)));
        EXPECT_FLOAT_EQ(cut->getScaleX(), after->getVirtualRenderer()->getScaleX());

        place(after);
        place(before)->setPosition(Vec2(300, 100));
        renderScene();
        for (int y = 100; y < 160; y += 2) {
            for (int x = 100; x < 190; x += 2) {
                const auto a = pixelAtGL(x, y);
                ASSERT_TRUE(rgbNear(pixelAtGL(x + 200, y), a[0], a[1], a[2])) << "at " << x << "," << y;
            }
        }
        // Off again, both go back to the same adapt mode and size.
        after->setScale9Enabled(false);
        before->setScale9Enabled(false);
        EXPECT_EQ(before->isIgnoreContentAdaptWithSize(), adapt);
        EXPECT_EQ(after->isIgnoreContentAdaptWithSize(), adapt);
        EXPECT_TRUE(before->getContentSize().equals(after->getContentSize()));
    }
}

} // namespace
