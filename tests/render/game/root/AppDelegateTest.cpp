/*
 * Checks which resolution policy a frame size gets, and what leaving and re-entering the
 * foreground does to the level, the animation, the music and the stamina. The policy test needs no
 * scene; the others call the application's callbacks by hand on the scene from RootLayerTest, and
 * runLoadingSteps comes before anything touches the level or the pause menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Size.h"
#include "engine/director/Director.h"
#include "game/root/AppDelegate.h"
#include "game/level/GameLayer.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using roottest::RootLayerTest;

TEST(AppDelegatePolicyTest, FramesFromThreeByFourOnFillExactlyNarrowerOnesKeepTheHeight)
{
    struct Case {
        float width;
        float height;
        engine::ResolutionPolicy policy;
    };
    // The border is width / height = 0.75: 768 / 1024 meets it, 767 / 1024 (about 0.749) falls
    // short. The zero height has its own row because a plain float division would give infinity
    // and land on the EXACT_FIT side.
    const Case cases[] = {
        {480.0f, 320.0f, engine::ResolutionPolicy::EXACT_FIT},
        {1024.0f, 768.0f, engine::ResolutionPolicy::EXACT_FIT},
        {768.0f, 1024.0f, engine::ResolutionPolicy::EXACT_FIT}, // exactly 0.75
        {908.0f, 510.0f, engine::ResolutionPolicy::EXACT_FIT},
        {320.0f, 568.0f, engine::ResolutionPolicy::FIXED_HEIGHT},
        {767.0f, 1024.0f, engine::ResolutionPolicy::FIXED_HEIGHT},
        {850.0f, 0.0f, engine::ResolutionPolicy::FIXED_HEIGHT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppDelegate::policyForFrame(engine::Size(c.width, c.height)), c.policy)
            << c.width << " x " << c.height;
    }
}

// The window goes to the background and comes back.
class AppDelegateLifeTest : public RootLayerTest {
protected:
    AppDelegate application;
};

TEST_F(AppDelegateLifeTest, ALevelInPlayWaitsBehindThePauseMenu)
{
    runLoadingSteps();
    GameLayer* level = root->getGameLayer();
    level->setVisible(true);
    level->setIsPause(false);
    // Drops what loading recorded, since the final check compares the whole list of calls.
    sound.calls.clear();

    application.applicationDidEnterBackground();
    EXPECT_TRUE(director->isAnimationStopped());
    EXPECT_TRUE(level->getIsPause());
    EXPECT_TRUE(root->getPauseLayer()->isVisible());
    EXPECT_EQ(root->getPauseLayer()->getCurLayer(), 1);

    application.applicationWillEnterForeground();
    EXPECT_FALSE(director->isAnimationStopped());
    EXPECT_TRUE(level->getIsPause()) << "the player continues it from the pause menu";
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"pause music", "resume music"}));
}

TEST_F(AppDelegateLifeTest, TheMenusAndAPausedLevelStayAsTheyAre)
{
    runLoadingSteps();
    application.applicationDidEnterBackground();
    EXPECT_FALSE(root->getPauseLayer()->isVisible());

    GameLayer* level = root->getGameLayer();
    level->setVisible(true);
    level->setIsPause(true);
    // Page 19 differs from page 1, which going to the background opens, so a menu opened anew
    // would show.
    root->showPauseLayer(19);
    application.applicationDidEnterBackground();
    EXPECT_EQ(root->getPauseLayer()->getCurLayer(), 19);
}

TEST_F(AppDelegateLifeTest, ComingBackCreditsTheStaminaRegrownMeanwhile)
{
    UserData* player = UserData::getInstance();
    player->addTili(-3);
    // Regrowth is counted from this stamp: 1250 s hold two whole 600 s intervals, so 27 becomes 29
    // and the last 50 s give nothing.
    player->setIntForKey("tilibuzu", now);
    application.applicationDidEnterBackground();
    now += 1250;
    application.applicationWillEnterForeground();
    EXPECT_EQ(player->getTili(), 29);
}

} // namespace
