#include <gtest/gtest.h>

#include <string>

#include "game/level/GameOverLayer.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "tests/render/game/level/LevelPlayTest.h"
#include "tests/render/game/level/ResultFigures.h"

namespace {

using leveltest::LevelPlayTest;

class GameLayerLevelEndTest : public LevelPlayTest {
protected:
    std::string resultCalls() const { return resulttest::figures(only<GameOverLayer>()); }
};

TEST(GameLayerWinTest, EachGoalKindWinsAtItsTarget)
{
    struct Case {
        int kind;
        int target;
        int coins;
        int satisfied;
        int unsatisfied;
        bool won;
    };
    const Case cases[] = {
        {3, 2, 0, 0, 2, true},
        {3, 2, 0, 0, 3, false},
        {2, 6, 0, 6, 9, true},
        {2, 6, 0, 5, 0, false},
        {1, 300, 300, 0, 0, true},
        {1, 300, 299, 9, 0, false},
        {0, 0, 0, 0, 99, true},
    };
    for (const Case& c : cases) {
        LevelData level;
        level.goalKind = c.kind;
        level.goalTarget = c.target;
        EXPECT_EQ(GameLayer::isLevelWon(level, c.coins, c.satisfied, c.unsatisfied), c.won)
            << "kind " << c.kind << " coins " << c.coins << " happy " << c.satisfied << " unhappy " << c.unsatisfied;
    }
}

TEST(GameLayerWinTest, StarsFollowTheThresholdsAndAWinEarnsOne)
{
    LevelData level;
    level.pingjia2 = 200;
    level.pingjia3 = 300;
    EXPECT_EQ(GameLayer::starsFor(level, 0), 1);
    EXPECT_EQ(GameLayer::starsFor(level, 199), 1);
    EXPECT_EQ(GameLayer::starsFor(level, 200), 2);
    EXPECT_EQ(GameLayer::starsFor(level, 300), 3);
}

TEST_F(GameLayerLevelEndTest, ALostLevelOffersTheRevive)
{
    level->levelData.goalKind = 3;
    level->levelData.goalTarget = 2;
    level->coins = 120;
    level->satisfied = 4;
    level->unsatisfied = 3;
    level->endLevel();
    EXPECT_TRUE(level->getIsPause());
    PauseLayer* pause = root->getPauseLayer();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isVisible());
    EXPECT_EQ(pause->getCurLayer(), 15);
    EXPECT_EQ(pause->getFuHuoValues(), (std::array<int, 5>{120, 4, 3, 3, 3}));
    play(5.0f);
    EXPECT_EQ(level->coins, 120) << "no bonus for a lost level";
    EXPECT_EQ(only<GameOverLayer>(), nullptr);
}

TEST_F(GameLayerLevelEndTest, AWonLevelFliesItsBonusDropsTheSignAndFirstClearUnlocksTheNext)
{
    UserData* player = UserData::getInstance();
    player->setGuankaTh(3);
    player->setDangqianGuanka(3);
    level->levelData.goalKind = 2;
    level->levelData.goalTarget = 8;
    level->coins = 250;
    level->satisfied = 8;
    level->unsatisfied = 3;
    level->endLevel();
    EXPECT_TRUE(level->getIsPause());
    EXPECT_NE(level->getChildByName("donghua_guoguan"), nullptr);
    EXPECT_TRUE(widget("Panel_huoguo")->isTouchEnabled());

    play(1.4f);
    EXPECT_EQ(level->coins, 250) << "the coins leave 1.5 s after the win";
    play(1.38f);
    EXPECT_EQ(level->coins, 450) << "coin i lands 1.5 + (i + 1) x 0.1 + 1.0 s after the win";
    play(0.4f);
    EXPECT_EQ(level->coins, 750);
    EXPECT_EQ(level->endBonus, 500);
    EXPECT_EQ(level->landedCoins, 0);
    EXPECT_FALSE(widget("Image_dayang")->isVisible());
    play(1.0f);
    EXPECT_EQ(level->getChildByName("donghua_guoguan"), nullptr);
    EXPECT_TRUE(widget("Image_dayang")->isVisible());
    EXPECT_EQ(only<GameOverLayer>(), nullptr) << "the sign is still dropping";
    play(1.0f);
    EXPECT_EQ(resultCalls(), "won 1 stars 3 served 250 happy 800 unhappy 300 level 3 stamina 5");
    EXPECT_FALSE(only<GameOverLayer>()->isChongfuSanxing) << "the level had no stars before";
    EXPECT_EQ(player->getGuankaXing(3), 3);
    EXPECT_EQ(player->getGuankaTh(), 4);
    EXPECT_FALSE(widget("Panel_huoguo")->isTouchEnabled());
}

TEST_F(GameLayerLevelEndTest, ABonusOfNothingStillFliesAndAReplayKeepsStarsAndUnlock)
{
    UserData* player = UserData::getInstance();
    player->setGuankaTh(5);
    player->setDangqianGuanka(3);
    player->setGuankaXing(3, 3);
    level->levelData.goalKind = 0;
    level->coins = 200;
    level->satisfied = 3;
    level->unsatisfied = 5;
    level->endLevel();
    play(6.0f);
    EXPECT_EQ(level->endBonus, 0);
    EXPECT_EQ(level->coins, 200);
    EXPECT_EQ(resultCalls(), "won 1 stars 2 served 200 happy 300 unhappy 500 level 3 stamina 2")
        << "two stars at pingjia2, stamina 2";
    EXPECT_EQ(player->getGuankaXing(3), 3);
    EXPECT_EQ(player->getGuankaTh(), 5);
}

} // namespace
