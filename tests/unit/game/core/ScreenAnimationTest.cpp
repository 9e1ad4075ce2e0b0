/*
 * Checks how screens and panels slide, pop in and pop out, comparing place and scale at half time
 * and at the end. The pop point is state kept by GameTools: popAction moves a panel between that
 * point and its own place in 0.2 s, scaling it between a tenth and its full size. An animating
 * test first sets its actions going, then calls start() once, and only then advance(); endings
 * count into doneCalls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/CallFunc.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/core/GameTools.h"
#include "game/core/MenuLayer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"

namespace {

// Half of the quarter turn that a sine easing covers, so it is the angle at half time.
constexpr float kQuarterPi = 0.78539816f;

// Screens and pop-up panels in a running scene, with time moved by hand.
class ScreenAnimationTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        scene = runScene();
        GameTools::setPopPosition(engine::Vec2(100.0f, 100.0f));
    }
    void TearDown() override
    {
        // The pop point outlives the fixture, so it is put back for the tests that follow.
        GameTools::setPopPosition(engine::Vec2::ZERO);
        SceneFixture::TearDown();
    }

    engine::Node* panelAt(float x, float y)
    {
        engine::Node* panel = engine::Node::create();
        panel->setPosition(x, y);
        scene->addChild(panel);
        return panel;
    }
    // The first step of a new action only starts its clock.
    void start() { scheduler()->update(0.0f); }
    void advance(float seconds) { scheduler()->update(seconds); }

    engine::CallFunc* counting()
    {
        return engine::CallFunc::create([this] { ++doneCalls; });
    }

    engine::Scene* scene = nullptr;
    int doneCalls = 0;
};

void expectAt(const engine::Node* node, float x, float y, float scale)
{
    EXPECT_NEAR(node->getPositionX(), x, 0.01f);
    EXPECT_NEAR(node->getPositionY(), y, 0.01f);
    EXPECT_NEAR(node->getScale(), scale, 0.001f);
}

TEST_F(ScreenAnimationTest, ANewScreenIsNamedAtHomeAndFadesAsAWhole)
{
    MenuLayer* screen = MenuLayer::create();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getName(), "gamemenu");
    EXPECT_EQ(screen->getSavedPosition(), engine::Vec2::ZERO);
    EXPECT_EQ(screen->getContentSize().width, 850.0f);
    EXPECT_EQ(screen->getVisibleSize().width, director->getVisibleSize().width);

    engine::Node* widget = engine::Node::create();
    widget->setCascadeOpacityEnabled(true);
    engine::Node* leaf = engine::Node::create();
    widget->addChild(leaf);
    screen->addChild(widget);
    // The widget passes opacity on because it was told to above. The screen was not told here, so
    // the leaf reaches 100 only if create() turned cascading on.
    screen->setOpacity(100);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 100);

    // Saving a position also moves the screen there at once.
    screen->setSavedPosition(engine::Vec2(0.0f, -510.0f));
    EXPECT_EQ(screen->getSavedPosition(), engine::Vec2(0.0f, -510.0f));
    EXPECT_EQ(screen->getPosition(), engine::Vec2(0.0f, -510.0f));
}

TEST_F(ScreenAnimationTest, TheScreenHooksSlideHomeAndPopFromAnyScale)
{
    MenuLayer* screen = MenuLayer::create();
    scene->addChild(screen);
    screen->setPosition(200.0f, -40.0f);
    screen->setScale(3.0f);
    // Both hooks run side by side: one slides to the saved position, still (0, 0), the other sets
    // the scale to 0.1 whatever it was before.
    screen->moveIn();
    screen->popIn();
    EXPECT_FLOAT_EQ(screen->getScale(), 0.1f);
    start();
    advance(0.05f);
    // Half of 0.1 s, without easing: 200 and -40 are halved, and the scale is 0.1 + 0.9 / 2 =
    // 0.55.
    expectAt(screen, 100.0f, -20.0f, 0.55f);
    advance(0.05f);
    expectAt(screen, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(screen->getNumberOfRunningActions(), 0u);
}

TEST_F(ScreenAnimationTest, APopInGrowsFromTheSavedPointToThePanelsPlace)
{
    engine::Node* panel = panelAt(400.0f, 300.0f);
    GameTools::popAction(counting(), panel, true);
    // The panel is placed at the pop point before any step runs, so it is not seen at full size
    // first.
    expectAt(panel, 100.0f, 100.0f, 0.1f);
    start();
    advance(0.1f);
    // Sine-out: sin(pi / 4) of the way at half time.
    const float p = std::sin(kQuarterPi);
    // p is about 0.707, which puts the panel near (312.1, 241.4) at scale 0.736.
    expectAt(panel, 100.0f + 300.0f * p, 100.0f + 200.0f * p, 0.1f + 0.9f * p);
    EXPECT_EQ(doneCalls, 0);
    advance(0.1f);
    expectAt(panel, 400.0f, 300.0f, 1.0f);
    EXPECT_EQ(doneCalls, 1);
    // More time must not run the ending again.
    advance(0.5f);
    EXPECT_EQ(doneCalls, 1);
}

TEST_F(ScreenAnimationTest, APopOutShrinksBackToTheSavedPoint)
{
    engine::Node* panel = panelAt(400.0f, 300.0f);
    GameTools::popAction(counting(), panel, false);
    expectAt(panel, 400.0f, 300.0f, 1.0f);
    start();
    advance(0.1f);
    // Sine-in: 1 - cos(pi / 4) of the way at half time.
    const float p = 1.0f - std::cos(kQuarterPi);
    // p is about 0.293, which gives the same midpoint as the pop-in: the way out is the way in
    // played backwards.
    expectAt(panel, 400.0f - 300.0f * p, 300.0f - 200.0f * p, 1.0f - 0.9f * p);
    advance(0.1f);
    expectAt(panel, 100.0f, 100.0f, 0.1f);
    EXPECT_EQ(doneCalls, 1);
}

TEST_F(ScreenAnimationTest, APanelDrawnSmallerPopsToAndFromItsOwnSize)
{
    engine::Node* panel = panelAt(400.0f, 300.0f);
    panel->setScale(0.9f);
    GameTools::popAction(nullptr, panel, true);
    // The small size is a tenth of the panel's own scale, 0.9 * 0.1, not a fixed 0.1.
    expectAt(panel, 100.0f, 100.0f, 0.09f);
    start();
    advance(0.2f);
    expectAt(panel, 400.0f, 300.0f, 0.9f);

    // The pop-out takes the panel's present scale as its full size, so it relies on the pop-in
    // having ended at exactly 0.9.
    GameTools::popAction(nullptr, panel, false);
    start();
    advance(0.2f);
    expectAt(panel, 100.0f, 100.0f, 0.09f);
}

TEST_F(ScreenAnimationTest, APopWithoutAnEndingOrAPanel)
{
    engine::Node* panel = panelAt(400.0f, 300.0f);
    GameTools::popAction(nullptr, panel, true);
    start();
    advance(0.2f);
    expectAt(panel, 400.0f, 300.0f, 1.0f);
    EXPECT_EQ(panel->getNumberOfRunningActions(), 0u);

    // Without a panel the ending still runs, so a closing pop-up still closes.
    testsupport::LogCapture log;
    GameTools::popAction(counting(), nullptr, false);
    // The ending has run inside the call itself: no step was made since.
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(log.contains("pop-out without a panel"));
}

TEST_F(ScreenAnimationTest, TheSavedPointIsTheTappedWidgetsAnchorInTheWorld)
{
    engine::Node* holder = panelAt(200.0f, 100.0f);
    holder->setScale(2.0f);
    engine::Node* button = engine::Node::create();
    button->setContentSize(engine::Size(40.0f, 20.0f));
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(30.0f, 10.0f);
    holder->addChild(button);
    GameTools::savePosition(button);
    // The button's position is that of its anchor, here its centre: 200 + 2 * 30 = 260 and 100 + 2
    // * 10 = 120. Its lower left corner would give (220, 100) instead.
    EXPECT_NEAR(GameTools::getPopPosition().x, 260.0f, 0.01f);
    EXPECT_NEAR(GameTools::getPopPosition().y, 120.0f, 0.01f);

    testsupport::LogCapture log;
    GameTools::savePosition(nullptr);
    // A missing widget leaves the last saved point in place.
    EXPECT_NEAR(GameTools::getPopPosition().x, 260.0f, 0.01f);
    EXPECT_TRUE(log.contains("pop-in position not saved"));
}

} // namespace
