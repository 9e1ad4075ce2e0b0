#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "game/core/PaidButton.h"
#include "game/player/UserData.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "tests/render/game/core/GameRenderTest.h"
#include "tests/support/SettingsTestSupport.h"

namespace {

using engine::EventTouch;

const float kW = 850.0f;
const float kH = 510.0f;
const int kTestGuide = 900;

// The mask alone in a running scene, and a guide that only waits for its touches.
class GuideLayerTest : public gametest::GameRenderTest {
protected:
    void SetUp() override
    {
        GameRenderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        GuideManage::destroyInstance();
        UserData::destroyInstance();
        guide = GuideManage::getInstance();
        guide->setBuilder(kTestGuide, [] { return true; });
        guide->runGuide(kTestGuide, 1);
        mask = GuideLayer::create();
        ASSERT_NE(mask, nullptr);
        scene->addChild(mask, 6);
    }
    void TearDown() override
    {
        GuideManage::destroyInstance();
        UserData::destroyInstance();
        GameRenderTest::TearDown();
    }

    void tap(float x, float y) { drag(x, y, x, y); }
    void drag(float x1, float y1, float x2, float y2)
    {
        touch(EventTouch::Phase::BEGAN, x1, y1);
        touch(EventTouch::Phase::MOVED, x2, y2);
        touch(EventTouch::Phase::ENDED, x2, y2);
    }
    // Where the layer sees a touch at that design point.
    engine::Vec2 seen(float x, float y) const { return director->convertToGL(engine::Vec2(x, kH - y)); }
    // A new armed target, its re-enable clock started.
    void arm(const engine::Rect& target)
    {
        mask->armTarget();
        mask->setTarget(target);
        advance(0.0f);
    }

    settingstest::FreshFolders folders;
    GuideManage* guide = nullptr;
    GuideLayer* mask = nullptr;
};

TEST_F(GuideLayerTest, TheMaskDarkensAllButTheHole)
{
    // White under the mask.
    const int kDark = 255 - GuideLayer::kMaskOpacity;
    struct Case {
        const char* what;
        engine::Rect hole;
        engine::Vec2 inside;  // a point left white
        engine::Vec2 outside; // a point darkened (negative: none is)
    };
    const Case cases[] = {
        {"a hole", engine::Rect(100.0f, 100.0f, 50.0f, 40.0f), {125.0f, 120.0f}, {300.0f, 300.0f}},
        {"no hole", engine::Rect::ZERO, {-1.0f, -1.0f}, {425.0f, 255.0f}},
        {"the whole window", engine::Rect(0.0f, 0.0f, kW, kH), {-1.0f, -1.0f}, {2.0f, 2.0f}},
        {"the clear hole", engine::Rect(1.0f, 1.0f, kW, kH), {425.0f, 255.0f}, {-1.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        mask->setHole(c.hole);
        EXPECT_EQ(mask->getChildrenCount(), 1u) << c.what << ": one mask at a time";
        draw();
        if (c.inside.x >= 0.0f) {
            EXPECT_TRUE(testsupport::rgbNear(
                pixelAtGL(static_cast<int>(c.inside.x), static_cast<int>(c.inside.y)), 255, 255, 255, 2))
                << c.what;
        }
        if (c.outside.x >= 0.0f) {
            EXPECT_TRUE(testsupport::rgbNear(
                pixelAtGL(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)), kDark, kDark, kDark, 2))
                << c.what;
        }
    }
    // The clear hole's corners too: nothing of the window is darkened.
    for (const auto& p : {engine::Vec2(1.0f, 1.0f), engine::Vec2(kW - 1.0f, kH - 1.0f), engine::Vec2(2.0f, kH - 2.0f)}) {
        EXPECT_TRUE(testsupport::rgbNear(pixelAtGL(static_cast<int>(p.x), static_cast<int>(p.y)), 255, 255, 255, 2))
            << p.x << "," << p.y;
    }
    // The hole's edges are sharp: one unit out of the hole is dark, one unit in is not.
    mask->setHole(engine::Rect(100.0f, 100.0f, 50.0f, 40.0f));
    draw();
    EXPECT_TRUE(testsupport::rgbNear(pixelAtGL(103, 120), 255, 255, 255, 2));
    EXPECT_TRUE(testsupport::rgbNear(pixelAtGL(97, 120), kDark, kDark, kDark, 2));
    EXPECT_TRUE(testsupport::rgbNear(pixelAtGL(125, 143), kDark, kDark, kDark, 2));
    screenshot("guide-mask-hole.png");

    // A square hole (a round button's) is a circle a little wider than the button: its
    // centre and the ends of its axes are clear, the square's corners dark.
    mask->setHole(engine::Rect(300.0f, 200.0f, 60.0f, 60.0f));
    draw();
    for (const engine::Vec2& p : {engine::Vec2(330, 230), engine::Vec2(301, 230), engine::Vec2(330, 259)}) {
        EXPECT_TRUE(testsupport::rgbNear(pixelAtGL(static_cast<int>(p.x), static_cast<int>(p.y)), 255, 255, 255, 2))
            << p.x << "," << p.y;
    }
    for (const engine::Vec2& p : {engine::Vec2(302, 202), engine::Vec2(358, 258), engine::Vec2(302, 258)}) {
        EXPECT_TRUE(testsupport::rgbNear(pixelAtGL(static_cast<int>(p.x), static_cast<int>(p.y)), kDark, kDark, kDark, 2))
            << p.x << "," << p.y;
    }
}

TEST_F(GuideLayerTest, EveryTouchIsTakenEvenThroughAClearHole)
{
    engine::ui::Layout* button = engine::ui::Layout::create();
    button->setContentSize(engine::Size(kW, kH));
    button->setTouchEnabled(true);
    int touched = 0;
    button->addTouchEventListener([&touched](engine::Ref*, engine::ui::Widget::TouchEventType) { ++touched; });
    scene->addChild(button, 1);
    mask->setHole(engine::Rect(1.0f, 1.0f, kW, kH));
    advance(0.0f);
    advance(1.0f);
    tap(425.0f, 255.0f);
    EXPECT_EQ(touched, 0);
    EXPECT_EQ(guide->getSubStep(), 1) << "nothing armed: the tap does not move the guide";

    mask->removeFromParent();
    tap(425.0f, 255.0f);
    EXPECT_GT(touched, 0) << "without the mask the widget gets the touch";
}

TEST_F(GuideLayerTest, ATapCountsHalfASecondAfterTheTargetOnceInside)
{
    const engine::Rect target(200.0f, 100.0f, 100.0f, 50.0f);
    arm(target);
    advance(0.4f);
    tap(250.0f, 125.0f);
    EXPECT_EQ(guide->getSubStep(), 1) << "0.4 s: too early";
    advance(0.2f);
    tap(250.0f, 125.0f);
    tap(250.0f, 125.0f);
    EXPECT_EQ(guide->getSubStep(), 2) << "0.6 s: once, however quick the second tap";

    struct Case {
        const char* what;
        engine::Vec2 from;
        engine::Vec2 to;
        bool advances;
    };
    const Case cases[] = {
        {"outside", {100.0f, 100.0f}, {100.0f, 100.0f}, false},
        {"in, then out", {250.0f, 125.0f}, {350.0f, 125.0f}, false},
        {"out, then in", {350.0f, 125.0f}, {250.0f, 125.0f}, true},
        {"the lower left corner", {200.0f, 100.0f}, {200.0f, 100.0f}, true},
        {"the upper right corner", {300.0f, 150.0f}, {300.0f, 150.0f}, true},
        {"just past the edge", {300.5f, 150.0f}, {300.5f, 150.0f}, false},
    };
    // The corners as the layer sees them, so the edges are tested exactly.
    const engine::Vec2 low = seen(200.0f, 100.0f);
    const engine::Vec2 high = seen(300.0f, 150.0f);
    const engine::Rect exact(low.x, low.y, high.x - low.x, high.y - low.y);
    for (const Case& c : cases) {
        const int before = guide->getSubStep();
        arm(exact);
        advance(0.6f);
        drag(c.from.x, c.from.y, c.to.x, c.to.y);
        EXPECT_EQ(guide->getSubStep(), before + (c.advances ? 1 : 0)) << c.what;
    }
}

// A lit button that waits before it takes taps (a paid one) makes the guide, which
// presses it for the player, wait as long; a refused tap leaves the step armed.
TEST_F(GuideLayerTest, ALitPaidButtonMakesTheGuideWaitAsLong)
{
    engine::ui::Button* paid = engine::ui::Button::create();
    paid->ignoreContentAdaptWithSize(false);
    paid->setContentSize(engine::Size(100.0f, 50.0f));
    paid->setPosition(engine::Vec2(250.0f, 125.0f));
    paid->setTouchEnabled(true);
    scene->addChild(paid, 1);
    PaidButton::guard(paid);
    arm(engine::Rect(200.0f, 100.0f, 100.0f, 50.0f));
    advance(1.0f / 60.0f, 33); // the guide looks after 0.5 s, the button waits 0.6 s
    ASSERT_TRUE(mask->isLooking());
    tap(250.0f, 125.0f);
    EXPECT_EQ(guide->getSubStep(), 1) << "the lit button still waits";
    EXPECT_TRUE(mask->isArmed());
    advance(1.0f / 60.0f, 6);
    tap(250.0f, 125.0f);
    EXPECT_EQ(guide->getSubStep(), 2);

    paid->setVisible(false);
    arm(engine::Rect(200.0f, 100.0f, 100.0f, 50.0f));
    advance(0.55f);
    tap(250.0f, 125.0f);
    EXPECT_EQ(guide->getSubStep(), 3) << "a hidden button holds nothing back";
}

TEST_F(GuideLayerTest, AnEarlierReenableKeepsItsTime)
{
    arm(engine::Rect(0.0f, 0.0f, kW, kH));
    advance(0.3f);
    // The step sets its target a second time: the pending re-enable stays at 0.5 s.
    mask->setTarget(engine::Rect(0.0f, 0.0f, kW, kH));
    advance(0.25f);
    EXPECT_TRUE(mask->isLooking());
    tap(10.0f, 10.0f);
    EXPECT_EQ(guide->getSubStep(), 2);
    EXPECT_FALSE(mask->isArmed());
}

} // namespace
