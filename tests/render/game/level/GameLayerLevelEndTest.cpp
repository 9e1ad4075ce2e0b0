#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/platform/UserDefault.h"
#include "game/base/GameRandom.h"
#include "game/level/GameOverLayer.h"
#include "game/level/PauseLayer.h"
#include "engine/text/LabelProtocol.h"
#include "game/core/GameTools.h"
#include "game/core/PlayerBatch.h"
#include "game/core/PromptBubble.h"
#include "game/player/UserData.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/render/game/level/LevelPlayTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusingStore.h"
#include "tests/render/game/level/ResultFigures.h"
#include "game/data/LevelManage.h"

namespace {

using leveltest::LevelPlayTest;

// The chest's draws: 1 (three rows), then 0, 5 and 10 (rows 1, 2 and 4; the very first
// chest makes its first row 6: 200 coins, 5 shrimps, 7 fish); 0 after.
size_t nextChestDraw = 0;
int chestDraws()
{
    static const int draws[] = {1, 0, 5, 10};
    return nextChestDraw < 4 ? draws[nextChestDraw++] : 0;
}

class GameLayerLevelEndTest : public LevelPlayTest {
protected:
    std::string resultCalls() const { return resulttest::figures(only<GameOverLayer>()); }
    // What the loading leaves over the menu, the pause menu and the menu (both hidden while
    // a level is played) would take the taps meant for the result.
    void clearTheWayToTheResult()
    {
        clearLoadingOverlays();
        root->getPauseLayer()->setVisible(false);
        root->hideGameMenu();
    }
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

// A lost level came close when it reached 70 % of its goal (coins or pleased guests), or
// had at most 30 % (and at least one) displeased guests more than it allows.
TEST(GameLayerWinTest, ALostLevelCameCloseAtSeventyPercentOfItsGoal)
{
    struct Case {
        int kind;
        int target;
        int coins;
        int satisfied;
        int unsatisfied;
        bool close;
    };
    const Case cases[] = {
        {1, 300, 210, 0, 0, true},
        {1, 300, 209, 9, 0, false},
        {1, 300, 0, 0, 0, false},
        {2, 11, 0, 8, 0, true},
        {2, 11, 0, 7, 0, false},
        {2, 11, 1, 0, 9, false},
        {3, 0, 0, 0, 1, true},
        {3, 0, 0, 0, 2, false},
        {3, 10, 0, 0, 13, true},
        {3, 10, 0, 0, 14, false},
    };
    for (const Case& c : cases) {
        LevelData level;
        level.goalKind = c.kind;
        level.goalTarget = c.target;
        EXPECT_EQ(GameLayer::cameClose(level, c.coins, c.satisfied, c.unsatisfied), c.close)
            << "kind " << c.kind << " target " << c.target << " coins " << c.coins << " happy " << c.satisfied
            << " unhappy " << c.unsatisfied;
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

// Everything a won level gives is stored the moment it ends, in the store the next start
// reads: a quit during the bonus coins, the closing sign or the result's count-up loses
// none of it, and the result adds nothing.
TEST_F(GameLayerLevelEndTest, AWonLevelStoresEverythingItGivesTheMomentItEnds)
{
    UserData* player = UserData::getInstance();
    player->setGuankaTh(3);
    player->setDangqianGuanka(3);
    player->vipLevel = 0;
    player->addTili(-10);
    const int coins = player->getJinbi();
    const int props = player->getDaoju(GameOverLayer::kGivenProp);
    const int tili = player->getTili();
    const int shrimps = player->cailiaoList.at(4).num;
    player->setIntForKey("diyicibaoxiang", 0);
    level->levelData.goalKind = 2;
    level->levelData.goalTarget = 8;
    level->coins = 250;
    level->satisfied = 8;
    level->unsatisfied = 3;
    nextChestDraw = 0;
    setGameRandom(&chestDraws);
    level->endLevel();
    setGameRandom(nullptr);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    struct Stored {
        const char* key;
        int value;
    };
    // 250 served, 800 for the pleased, 300 off for the displeased, with the bonus three
    // stars: the first clear and the chest (200 coins, 5 shrimps, 7 fish).
    const Stored expected[] = {{"jinbi", coins + 750 + 200}, {"daoju7_num", props + 1}, {"tili", tili + 5},
        {"guanka_3", 3}, {"guanka_th", 4}, {"shicai4", shrimps + 5}, {"diyicibaoxiang", 1}};
    for (const Stored& e : expected) {
        EXPECT_EQ(store->getIntegerForKey(e.key, -1), e.value) << e.key << " as the level ends";
    }
    play(14.0f);
    ASSERT_NE(only<GameOverLayer>(), nullptr);
    EXPECT_EQ(only<GameOverLayer>()->fenshuJieduan, 6) << "the count-up is over";
    for (const Stored& e : expected) {
        EXPECT_EQ(store->getIntegerForKey(e.key, -1), e.value) << e.key << " after the result";
    }
}

// The first three-star win stores its chest's prizes with its stars, in the same batch:
// the result's collect only shows them, so a quit before it loses none.
TEST_F(GameLayerLevelEndTest, AFirstThreeStarWinStoresItsChestWithItsStars)
{
    clearTheWayToTheResult();
    UserData* player = UserData::getInstance();
    player->setGuankaTh(3);
    player->setDangqianGuanka(3);
    player->vipLevel = 0;
    player->setIntForKey("diyicibaoxiang", 0);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const int coins = player->getJinbi();
    const int shrimps = player->cailiaoList.at(4).num;
    const int fish = player->cailiaoList.at(6).num;
    level->levelData.goalKind = 0;
    level->coins = 300; // three stars for the first time
    nextChestDraw = 0;
    setGameRandom(&chestDraws);
    level->endLevel();
    setGameRandom(nullptr);
    // 300 served; the chest: row 6 (200 coins), row 2 (5 shrimps), row 4 (7 fish).
    EXPECT_EQ(store->getIntegerForKey("guanka_3", -1), 3);
    EXPECT_TRUE(store->getBoolForKey("guanka_sanxing_3", false));
    EXPECT_EQ(store->getIntegerForKey("diyicibaoxiang", -1), 1);
    EXPECT_EQ(store->getIntegerForKey("jinbi", -1), coins + 300 + 200);
    EXPECT_EQ(store->getIntegerForKey("shicai4", -1), shrimps + 5);
    EXPECT_EQ(store->getIntegerForKey("shicai6", -1), fish + 7);
    EXPECT_EQ(level->win.chestPrizes, (std::vector<int>{6, 2, 4}));

    GameOverLayer* result = nullptr;
    engine::ui::Widget* collect = nullptr;
    for (int frame = 0; frame < 25 * 60 && (collect == nullptr || collect->touchGateRefusal() != nullptr
                                                || !collect->isVisible()); ++frame) {
        advance(kFrame);
        result = only<GameOverLayer>();
        collect = result != nullptr ? result->getWidgetByName("Button_lingqu") : nullptr;
    }
    ASSERT_NE(collect, nullptr);
    ASSERT_TRUE(collect->isVisible());
    EXPECT_EQ(result->prizeCount, 3) << "the result shows the stored rows";
    EXPECT_EQ(result->prizeIds[0], 6);
    tap(collect->getParent()->convertToWorldSpace(collect->getPosition()));
    EXPECT_FALSE(collect->isVisible());
    EXPECT_EQ(store->getIntegerForKey("jinbi", -1), coins + 500) << "the collect stores nothing more";
    EXPECT_EQ(store->getIntegerForKey("shicai4", -1), shrimps + 5);
}

// A win the store drops at any one of its writes keeps none of it, in the store and in
// the player's values alike, and the player is told the progress is not saved; the same
// win stored whole keeps all of it.
TEST_F(GameLayerLevelEndTest, AWinTheStoreDropsKeepsNoneOfItAndIsTold)
{
    UserData* player = UserData::getInstance();
    player->setGuankaTh(3);
    player->setDangqianGuanka(3);
    player->vipLevel = 0;
    player->setIntForKey("diyicibaoxiang", 0);
    const hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
    const char* const keys[] = {"guanka_3", "guanka_th", "tili", "jinbi", "daoju7_num", "diyicibaoxiang", "shicai4",
        "shicai6", "guanka_sanxing_3"};
    const auto held = [&] {
        std::vector<int> values = {player->getGuankaXing(3), player->getGuankaTh(), player->getTili(), player->jinbi,
            player->getDaoju(GameOverLayer::kGivenProp), player->cailiaoList.at(4).num, player->cailiaoList.at(6).num};
        for (const char* key : keys) {
            values.push_back(store->integerForKey(key, -1));
        }
        return values;
    };
    const auto win = [&] {
        level->levelData.goalKind = 0;
        level->coins = 300; // three stars for the first time: the first clear and the chest
        nextChestDraw = 0;
        setGameRandom(&chestDraws);
        level->endLevel();
        setGameRandom(nullptr);
    };
    const std::string notice = GameTools::word(PlayerBatch::kNoticeWord);
    EXPECT_EQ(notice, "存档文件不能写入，本次进度不保存");
    // Stars, unlock, stamina, coins, prop, the first chest, its three prizes, the chest.
    const int writes = 10;
    for (int nth = 1; nth <= writes; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth) + " refused");
        const std::vector<int> before = held();
        testsupport::LogCapture log;
        {
            testsupport::RefusingStore refusing(nth);
            ASSERT_TRUE(refusing.ready());
            win();
        }
        EXPECT_EQ(held(), before);
        EXPECT_TRUE(log.contains("the won level was not stored"));
        std::string told;
        for (engine::Node* bubble : root->getChildren()) {
            if (bubble->getTag() == PromptBubble::kTag && dynamic_cast<PromptBubble*>(bubble) != nullptr) {
                for (engine::Node* part : bubble->getChildren()) {
                    if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(part)) {
                        told = label->getString();
                    }
                }
            }
        }
        EXPECT_EQ(told, notice);
        advance(0.0f);
        advance(1.1f);
    }
    const int coins = player->getJinbi();
    win();
    EXPECT_EQ(store->integerForKey("guanka_3", -1), 3) << "the win stored whole";
    EXPECT_EQ(store->integerForKey("guanka_th", -1), 4);
    EXPECT_EQ(store->integerForKey("jinbi", -1), coins + 300 + 200);
    EXPECT_EQ(player->getGuankaXing(3), 3);
}

// After a win the store drops, the result shows what the store holds: the stars the
// level had, nothing served or earned, no stamina reward and no chest, and a purse of the
// stored coins once the count-up is over.
TEST_F(GameLayerLevelEndTest, AResultAfterADroppedWinShowsWhatTheStoreHolds)
{
    UserData* player = UserData::getInstance();
    player->setGuankaTh(3);
    player->setDangqianGuanka(3);
    player->setGuankaXing(3, 1);
    player->vipLevel = 0;
    player->setIntForKey("diyicibaoxiang", 0);
    player->addJinbi(700 - player->getJinbi());
    const hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
    const int coins = store->integerForKey("jinbi", -1);
    ASSERT_EQ(coins, 700);
    level->levelData.goalKind = 0;
    level->coins = 300; // three stars, the first clear and the chest, were it stored
    {
        testsupport::RefusingStore refusing(1);
        ASSERT_TRUE(refusing.ready());
        nextChestDraw = 0;
        setGameRandom(&chestDraws);
        level->endLevel();
        setGameRandom(nullptr);
    }
    play(14.0f);
    const GameOverLayer* result = only<GameOverLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->fenshuJieduan, 6) << "the count-up is over";
    EXPECT_EQ(resultCalls(), "won 1 stars 1 served 0 happy 0 unhappy 0 level 3 stamina 0");
    EXPECT_TRUE(result->chestRows.empty());
    const auto* purse = dynamic_cast<const engine::LabelProtocol*>(result->getWidgetByName("AtlasLabel_jinbi"));
    ASSERT_NE(purse, nullptr);
    EXPECT_EQ(purse->getString(), std::to_string(coins));
    EXPECT_EQ(store->integerForKey("guanka_3", -1), 1);
    EXPECT_EQ(player->getGuankaTh(), 3);
}

// A player tapping the mushroom as the level closes goes on tapping there while the
// result comes: the level chest's paid button is never under that finger.
TEST_F(GameLayerLevelEndTest, TappingTheMushroomThroughTheEndOfAWonLevelSpendsNoDiamonds)
{
    clearTheWayToTheResult();
    UserData* player = UserData::getInstance();
    player->setGuankaTh(3);
    player->setDangqianGuanka(3);
    player->addZuanshi(10 - player->getZuanshi());
    level->levelData.goalKind = 0;
    level->coins = 300; // three stars for the first time: the level chest opens
    const engine::ui::Widget* mushroom = widget("Button_shicai_8");
    ASSERT_NE(mushroom, nullptr);
    const engine::Vec2 finger = mushroom->getParent()->convertToWorldSpace(mushroom->getPosition());
    level->endLevel();
    bool chestOffered = false;
    for (int frame = 0; frame < 25 * 60; ++frame) {
        if (frame % 6 == 0) {
            tap(finger);
        }
        advance(kFrame);
        const GameOverLayer* result = only<GameOverLayer>();
        const engine::ui::Widget* paid = result != nullptr ? result->getWidgetByName("Button_fanbei") : nullptr;
        chestOffered = chestOffered || (paid != nullptr && paid->isVisible());
        if (chestOffered && result == nullptr) {
            break; // the taps went on to the result's own buttons and closed it
        }
    }
    EXPECT_TRUE(chestOffered) << "the chest's double collect came up under the taps";
    EXPECT_EQ(player->getZuanshi(), 10);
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

// Level 1 as the bundle has it: a win that just reaches the goal earns one star, also
// when it took many cheap plates (the end bonus counts towards the stars).
TEST_F(GameLayerLevelEndTest, ABareWinOfLevelOneEarnsOneStar)
{
    struct Case {
        int served;
        int unserved;
    };
    const LevelData first = LevelManage::getInstance()->getLevelData(1);
    ASSERT_EQ(first.goalKind, 1);
    // Four plates with their tips, or seven of the cheapest dish without any (13 coins).
    for (const Case& c : {Case{4, 7}, Case{first.goalTarget / 13 + 1, 4}}) {
        SCOPED_TRACE(c.served);
        UserData* player = UserData::getInstance();
        player->setGuankaTh(1);
        player->setDangqianGuanka(1);
        player->setGuankaXing(1, 0);
        level->resetLevel();
        level->setLevelData(first);
        level->unschedule(static_cast<engine::SEL_SCHEDULE>(&GameLayer::updateGame));
        level->setIsPause(false);
        level->coins = first.goalTarget;
        level->satisfied = c.served;
        level->unsatisfied = c.unserved;
        level->endLevel();
        play(6.0f);
        ASSERT_NE(only<GameOverLayer>(), nullptr);
        EXPECT_EQ(player->getGuankaXing(1), 1) << "coins with the bonus: " << level->coins;
        EXPECT_EQ(player->getGuankaTh(), 2);
        only<GameOverLayer>()->removeFromParent();
    }
}

// A level is open whenever the level before it holds stars: a win of the highest open
// level opens the next even when it held stars already (a counter left behind them), and
// a replay of a lower level opens nothing.
TEST_F(GameLayerLevelEndTest, AWinOfTheHighestOpenLevelOpensTheNextWhateverItHeldBefore)
{
    UserData* player = UserData::getInstance();
    struct Case {
        const char* name;
        int played;
        int oldStars;
        int open;
        const char* result;
    };
    const Case cases[] = {
        {"a first clear", 3, 0, 4, "won 1 stars 1 served 150 happy 0 unhappy 0 level 3 stamina 5"},
        {"three stars held, one won", 3, 3, 4, "won 1 stars 1 served 150 happy 0 unhappy 0 level 3 stamina 5"},
        {"one star held, one won", 3, 1, 4, "won 1 stars 1 served 150 happy 0 unhappy 0 level 3 stamina 5"},
        {"a lower level replayed", 2, 0, 3, "won 1 stars 1 served 150 happy 0 unhappy 0 level 2 stamina 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setGuankaTh(3);
        player->setGuankaXing(c.played, c.oldStars);
        player->setDangqianGuanka(c.played);
        level->endBonus = 0;
        level->coins = 150;
        level->satisfied = 0;
        level->unsatisfied = 0;
        level->levelData.guanka_id = c.played;
        level->levelData.goalKind = 0;
        level->setIsPause(false);
        level->endLevel();
        play(6.0f);
        ASSERT_NE(only<GameOverLayer>(), nullptr);
        EXPECT_EQ(resultCalls(), c.result);
        EXPECT_EQ(player->getGuankaTh(), c.open);
        EXPECT_EQ(player->getGuankaXing(c.played), std::max(c.oldStars, 1));
        only<GameOverLayer>()->removeFromParent();
    }
}

// The last level unlocks nothing after it, yet it counts like every other: its stars
// join the total, and only its first win pays the first-clear reward.
TEST_F(GameLayerLevelEndTest, TheLastLevelCountsItsStarsAndPaysTheFirstClearOnce)
{
    UserData* player = UserData::getInstance();
    for (int id = 1; id < UserData::kMaxLevel; ++id) {
        player->setGuankaXing(id, 3);
    }
    player->setGuankaTh(UserData::kMaxLevel);
    player->setDangqianGuanka(UserData::kMaxLevel);
    EXPECT_EQ(player->getAllStars(), 297);

    struct Case {
        int coins;
        const char* result;
    };
    const Case plays[] = {
        {150, "won 1 stars 1 served 150 happy 0 unhappy 0 level 100 stamina 5"},
        {250, "won 1 stars 2 served 250 happy 0 unhappy 0 level 100 stamina 2"},
        {300, "won 1 stars 3 served 300 happy 0 unhappy 0 level 100 stamina 2"},
    };
    for (const Case& c : plays) {
        SCOPED_TRACE(c.result);
        level->endBonus = 0;
        level->coins = c.coins;
        level->satisfied = 0;
        level->unsatisfied = 0;
        level->levelData.guanka_id = UserData::kMaxLevel;
        level->levelData.goalKind = 0;
        level->setIsPause(false);
        level->endLevel();
        play(6.0f);
        ASSERT_NE(only<GameOverLayer>(), nullptr);
        EXPECT_EQ(resultCalls(), c.result);
        EXPECT_EQ(player->getGuankaTh(), UserData::kMaxLevel);
        only<GameOverLayer>()->removeFromParent();
    }
    EXPECT_EQ(player->getAllStars(), 300);
}

} // namespace
