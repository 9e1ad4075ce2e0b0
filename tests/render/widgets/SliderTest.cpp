#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/Slider.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::extension::Scale9Sprite;
using engine::ui::Slider;
using engine::ui::Widget;
using Phase = engine::EventTouch::Phase;
using widgetrender::rgbNear;

// Writes down what a slider reports, old-style selector calls marked as such.
class Recorder : public Ref {
public:
    void onSlide(Ref* sender, Slider::EventType /*type*/)
    {
        events.push_back("selector " + std::to_string(static_cast<Slider*>(sender)->getPercent()));
    }
    std::vector<std::string> events;
};

// The bar is 200 x 10 dark grey; the progress image 100 x 10 is green over its first
// quarter, yellow over the second and magenta over its right half; the balls are
// 20 x 20, white (normal), cyan (pressed) and grey (disabled).
class SliderTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        writePng("bar.png", 200, 10, widgetrender::solidImage(200, 10, 60, 60, 60));
        writePng("progress.png", 100, 10, widgetrender::makeImage(100, 10, [](int x, int) -> std::array<uint8_t, 4> {
            if (x < 25) {
                return {0, 255, 0, 255};
            }
            return x < 50 ? std::array<uint8_t, 4>{255, 255, 0, 255} : std::array<uint8_t, 4>{255, 0, 255, 255};
        }));
        writePng("ball.png", 20, 20, widgetrender::solidImage(20, 20, 255, 255, 255));
        writePng("ball-pressed.png", 20, 20, widgetrender::solidImage(20, 20, 0, 255, 255));
        writePng("ball-disabled.png", 20, 20, widgetrender::solidImage(20, 20, 128, 128, 128));
    }

    void TearDown() override
    {
        recorder->release();
        WidgetRenderTest::TearDown();
    }

    // A full slider with its bottom-left corner at (100, 100), laid out, reporting to
    // the recorder (touch events as "BEGAN" and so on, percent callbacks as "callback N").
    Slider* placeSlider(const std::string& pressedBall = "ball-pressed.png")
    {
        Slider* slider = Slider::create();
        slider->loadBarTexture("bar.png");
        slider->loadProgressBarTexture("progress.png");
        slider->loadSlidBallTextures("ball.png", pressedBall, "ball-disabled.png");
        slider->setAnchorPoint(Vec2::ZERO);
        slider->setPosition(Vec2(100, 100));
        scene->addChild(slider);
        listen(slider);
        renderScene();
        return slider;
    }

    void listen(Slider* slider)
    {
        slider->addEventListenerSlider(recorder, engine::ui::sliderSelector(&Recorder::onSlide));
        slider->addEventListener([this](Ref* sender, Slider::EventType) {
            recorder->events.push_back("callback " + std::to_string(static_cast<Slider*>(sender)->getPercent()));
        });
        slider->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
            static const char* const names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
            recorder->events.push_back(names[static_cast<int>(type)]);
        });
    }

    Recorder* recorder = new Recorder();
};

TEST_F(SliderTest, PercentIsClampedAndPutsTheBallAlongTheBar)
{
    Slider* slider = placeSlider();
    EXPECT_EQ(slider->getDescription(), "Slider");
    EXPECT_TRUE(slider->isTouchEnabled());
    EXPECT_TRUE(slider->getContentSize().equals(Size(200, 10)));
    EXPECT_EQ(slider->getPercent(), 0);

    slider->setPercent(120);
    EXPECT_EQ(slider->getPercent(), 100);
    EXPECT_EQ(slider->getSlidBallRenderer()->getPosition(), Vec2(200, 5));
    slider->setPercent(-5);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_EQ(slider->getSlidBallRenderer()->getPosition(), Vec2(0, 5));
    // Setting the percent reports nothing.
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(SliderTest, ProgressShowsTheLeftPartOfItsImageStretchedOverTheBar)
{
    Slider* slider = placeSlider();
    slider->setPercent(50);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 25, 104), 0, 255, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 75, 104), 255, 255, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 150, 104), 60, 60, 60));
    // The ball sits at the end of the progress, over the bars.
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 100, 104), 255, 255, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 100, 113), 255, 255, 255));
}

TEST_F(SliderTest, DraggingTheBallSetsThePercentAndEndsAsEnded)
{
    Slider* slider = placeSlider();
    slider->setPercent(37);
    renderScene();

    // Grabbed at 37.9 % of the bar.
    touch(Phase::BEGAN, 100 + 75.8f, 105);
    EXPECT_EQ(slider->getPercent(), 37);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 74, 113), 0, 255, 255));
    touch(Phase::MOVED, 100 + 120, 140);
    EXPECT_EQ(slider->getPercent(), 60);
    touch(Phase::MOVED, 40, 140);
    EXPECT_EQ(slider->getPercent(), 0);
    // Released off the slider: the drag has set the value, so it ends as ENDED.
    touch(Phase::ENDED, 40, 300);
    const std::vector<std::string> expected = {"BEGAN", "selector 37", "callback 37", "selector 60", "callback 60",
        "selector 0", "callback 0", "ENDED"};
    EXPECT_EQ(recorder->events, expected);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(100, 113), 255, 255, 255));
    EXPECT_TRUE(slider->getSlidBallNormalRenderer()->isVisible());
}

// Every release of a grabbed ball ends as ENDED, wherever the finger is: the drag has
// already set the value, and a listener that keeps the value on ENDED must keep it. Only
// a touch the system takes away ends as CANCELED.
TEST_F(SliderTest, AReleaseAnywhereEndsAsEndedAndOnlyASystemCancelAsCanceled)
{
    const struct {
        const char* name;
        std::vector<Vec2> moves; // after the grab at 37 %
        Phase last;
        Vec2 at;
        int percent;
        const char* ending;
    } cases[] = {
        {"released on the ball", {Vec2(100 + 120, 105)}, Phase::ENDED, Vec2(100 + 120, 105), 60, "ENDED"},
        {"released far above the bar", {Vec2(100 + 120, 140)}, Phase::ENDED, Vec2(100 + 120, 400), 60, "ENDED"},
        {"released past the bar's end", {Vec2(100 + 260, 105)}, Phase::ENDED, Vec2(100 + 300, 105), 100, "ENDED"},
        {"released away without a move", {}, Phase::ENDED, Vec2(600, 400), 37, "ENDED"},
        {"taken by the system", {Vec2(100 + 120, 140)}, Phase::CANCELLED, Vec2(100 + 120, 140), 60, "CANCELED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slider* slider = placeSlider();
        slider->setPercent(37);
        renderScene();
        touch(Phase::BEGAN, 100 + 75.8f, 105);
        for (const Vec2& move : c.moves) {
            touch(Phase::MOVED, move.x, move.y);
        }
        recorder->events.clear();
        touch(c.last, c.at.x, c.at.y);
        EXPECT_EQ(recorder->events, std::vector<std::string>{c.ending});
        EXPECT_EQ(slider->getPercent(), c.percent);
        EXPECT_TRUE(slider->getSlidBallNormalRenderer()->isVisible());
        EXPECT_FALSE(slider->getSlidBallPressedRenderer()->isVisible());
        slider->removeFromParent();
    }
}

TEST_F(SliderTest, OnlyTheBallCanBeGrabbed)
{
    Slider* slider = placeSlider();
    touch(Phase::BEGAN, 100 + 150, 105);
    touch(Phase::ENDED, 100 + 150, 105);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(SliderTest, BallLooksFollowPressAndBrightness)
{
    Slider* slider = placeSlider("");
    // Without a pressed image the normal ball stays while pressed.
    touch(Phase::BEGAN, 100, 105);
    EXPECT_TRUE(slider->getSlidBallNormalRenderer()->isVisible());
    EXPECT_FALSE(slider->getSlidBallPressedRenderer()->isVisible());
    // An image loaded while pressed shows at once.
    slider->loadSlidBallTexturePressed("ball-pressed.png");
    EXPECT_TRUE(slider->getSlidBallPressedRenderer()->isVisible());
    EXPECT_FALSE(slider->getSlidBallNormalRenderer()->isVisible());
    touch(Phase::ENDED, 100, 105);

    slider->setBright(false);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(100, 113), 128, 128, 128));
    slider->setBright(true);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(100, 113), 255, 255, 255));
}

TEST_F(SliderTest, SliderWithoutBarOrProgressDividesByNothing)
{
    Slider* slider = Slider::create();
    slider->loadSlidBallTextureNormal("ball.png");
    slider->setPosition(Vec2(300, 300));
    scene->addChild(slider);
    listen(slider);
    renderScene();
    slider->setPercent(50);
    touch(Phase::BEGAN, 300, 300);
    touch(Phase::MOVED, 400, 300);
    touch(Phase::ENDED, 400, 300);
    EXPECT_EQ(slider->getPercent(), 50);
    const std::vector<std::string> expected = {"BEGAN", "ENDED"};
    EXPECT_EQ(recorder->events, expected);
    EXPECT_EQ(slider->getProgressBarRenderer()->getScaleX(), 1.0f);
}

TEST_F(SliderTest, NineSliceBarsStretchToTheSliderAndClonesKeepEverything)
{
    Slider* slider = placeSlider();
    slider->setScale9Enabled(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
    slider->setContentSize(Size(300, 10));
    slider->setPercent(50);
    renderScene();
    auto* bar = dynamic_cast<Scale9Sprite*>(slider->getBarRenderer());
    auto* progress = dynamic_cast<Scale9Sprite*>(slider->getProgressBarRenderer());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(bar->getPreferredSize().equals(Size(300, 10)));
    EXPECT_TRUE(progress->getPreferredSize().equals(Size(150, 10)));
    EXPECT_EQ(slider->getSlidBallRenderer()->getPosition(), Vec2(150, 5));

    auto* copy = dynamic_cast<Slider*>(slider->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getPercent(), 50);
    EXPECT_TRUE(copy->getContentSize().equals(Size(300, 10)));
    copy->setAnchorPoint(Vec2::ZERO);
    copy->setPosition(Vec2(100, 300));
    scene->addChild(copy);
    renderScene();
    // The copy reports to the same listeners.
    touch(Phase::BEGAN, 100 + 150, 305);
    touch(Phase::ENDED, 100 + 150, 305);
    const std::vector<std::string> expected = {"BEGAN", "selector 50", "callback 50", "ENDED"};
    EXPECT_EQ(recorder->events, expected);
    EXPECT_TRUE(rgbNear(pixelAtGL(100 + 150, 310), 255, 255, 255));
}

} // namespace
