/*
 * Checks how a guest's payment turns into coins on the level: the sum paid, the coin's drop, wait
 * and flight, a happy guest's extra coin, and the counters and star marks of the display. The coin
 * tests seat a guest, call the level's drop method directly and then play time forward. A coin
 * left alone flies after 6 s, and its seat stays taken until the flight is over, so the lengths of
 * the play calls decide which state is seen.
 */
#include <gtest/gtest.h>

#include "engine/core/Color3B.h"
#include "engine/editor-data/Armature.h"
#include "engine/widgets/LoadingBar.h"
#include "tests/render/game/level/LevelPlayTest.h"

namespace {

using leveltest::LevelPlayTest;

class GameLayerCoinsTest : public LevelPlayTest {
protected:
    // Null when the seat has no coin or the coin has no such widget. The coin goes away after its
    // flight, so tests ask again instead of keeping the pointer.
    engine::ui::Widget* coinTarget(int seat) const
    {
        engine::Node* coin = coinNode(seat);
        return coin != nullptr ? dynamic_cast<engine::ui::Widget*>(coin->getChildByName("touch_image")) : nullptr;
    }
};

TEST(GameLayerPayTest, AGuestPaysThePriceWithTipsAndHalfThePatienceLeft)
{
    // The price sits in the thousands of value: 12003 gives 12, and 2040000 gives 40 once the
    // millions are dropped. Half the patience left is added, so 12 with 30 s left pays 27, and the
    // fraction is cut, 46.25 becoming 46.
    struct Case {
        int value;
        int patience;
        float waited;
        int bonus;
        int pay;
    };
    const Case cases[] = {
        {40000, 40, 27.5f, 0, 46},      // 12.5 s left: 40 + 6.25
        {40000, 40, 27.5f, 10, 54},     // 1.2 x 40 + 6.25
        {12003, 40, 10.0f, 0, 27},      // the cost digits do not count
        {2040000, 40, 27.5f, 0, 46},    // nor the dish id of a plate tag
        {40000, 30, 40.0f, 0, 35},      // waited past the patience: 40 - 5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameLayer::payFor(c.value, c.patience, c.waited, c.bonus), c.pay) << c.value << " " << c.bonus;
    }
}

TEST_F(GameLayerCoinsTest, AnUntappedCoinIsCollectedSixSecondsAfterItDropped)
{
    seatGuest(2, 7, 40000, 40, 27.5f);
    level->seatState[2] = 3;
    level->diaoJinbi(2, 46, 2, 2);

    // No time has passed yet: the guest counts as satisfied and leaves the active list at the
    // drop, not at the collection.
    EXPECT_EQ(level->satisfied, 1);
    EXPECT_TRUE(activeGuests.empty());
    EXPECT_EQ(level->lastGuestId, 7);
    EXPECT_FALSE(widget("Image_23_2_2")->isVisible());
    engine::Node* coin = coinNode(2);
    ASSERT_NE(coin, nullptr);
    // The coin's tag carries the pay of 46 in its low digits, under a 2 in the millions.
    EXPECT_EQ(coin->getTag(), 2000046);
    EXPECT_EQ(coin->getLocalZOrder(), 1);
    ASSERT_NE(coinTarget(2), nullptr);

    // 5.9 s and then 0.2 s more put the two checks on either side of the 6 s limit.
    play(5.9f);
    EXPECT_TRUE(coinTarget(2)->isTouchEnabled()) << "the coin waits for its tap";
    EXPECT_EQ(widget("Image_23_2")->getChildByTag(2), nullptr) << "the guest faded out and left";
    play(0.2f);
    EXPECT_FALSE(coinTarget(2)->isTouchEnabled()) << "6 s: the coin flies by itself";
    EXPECT_EQ(level->seatBusy[2], 1) << "the seat stays taken while its coin flies";
    play(2.0f);
    EXPECT_EQ(coinNode(2), nullptr);
    EXPECT_EQ(level->coins, 46);
    EXPECT_EQ(level->seatBusy[2], 0);
    EXPECT_EQ(level->seatState[2], 0);
    EXPECT_EQ(level->seatPatience[2], 0);
    EXPECT_EQ(label("AtlasLabel_jinbi_"), "46");
    EXPECT_EQ(label("AtlasLabel_manyi"), "1");
}

TEST_F(GameLayerCoinsTest, ATappedCoinFliesAtOnceAndCountsOnce)
{
    seatGuest(0, 3, 40000, 40, 27.5f);
    level->diaoJinbi(0, 46, 0, 0);
    play(0.5f);
    // Set by hand as if a recipe hint were running, so the tap has something to cancel.
    level->hintStep = 2;
    level->jinbiCallBack(coinTarget(0), engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(level->hintStep, 0) << "a coin tap cancels the recipe hint";
    play(2.0f);
    EXPECT_EQ(coinNode(0), nullptr);
    EXPECT_EQ(level->coins, 46);
    // 0.5 + 2 + 5 s make 7.5 s since the drop, so the 6 s call has come due by now.
    play(5.0f);
    EXPECT_EQ(level->coins, 46) << "the pending 6 s call finds the coin gone";
}

TEST_F(GameLayerCoinsTest, AtClosingInARushAndWithInstantCollectionCoinsFlyWithoutWaiting)
{
    // Each turn switches on one cause and switches the other two off: 0 is closing time, 1 the
    // rush, 2 instant collection. The turn's number is also the seat, so three coins of 20 add up
    // to the 60 checked at the end.
    for (int mode = 0; mode < 3; ++mode) {
        level->timeUp = mode == 0 ? 1.0f : 0.0f;
        level->yiboState = mode == 1 ? 2 : 0;
        level->instantCollect = mode == 2;
        seatGuest(mode, mode + 1, 20000, 40, 40.0f);
        level->diaoJinbi(mode, 20, mode, mode);
        // Far short of the 6 s wait, so a coin no longer touchable here has taken off for one of
        // the three causes.
        play(0.1f);
        ASSERT_NE(coinTarget(mode), nullptr) << mode;
        EXPECT_FALSE(coinTarget(mode)->isTouchEnabled()) << mode;
    }
    play(2.0f);
    EXPECT_EQ(level->coins, 60);
}

TEST_F(GameLayerCoinsTest, AHappyGuestsExtraCoinAddsItsSpendingAndTheGuestPaysOnce)
{
    seatGuest(1, 5, 40000, 40, 27.5f);
    level->seatState[1] = 3;
    level->seatXiaofei[1] = 35;
    // Written out by fields: 1 in the millions, the pay of 46 in the thousands and 0 below, which
    // makes 1046000.
    level->seatPayTag[1] = 1 * 1000000 + 46 * 1000 + 0;
    level->seatPay[1] = 46;
    level->xiaofei_fei(1, 1, 0, 1, 0);
    EXPECT_TRUE(activeGuests.empty());
    ASSERT_NE(coinNode(1, "FeiXiaoJinBi_%d"), nullptr);
    // Long enough for the big coin's 6 s wait and its flight; the total is then 46 + 35 = 81.
    play(9.0f);
    EXPECT_EQ(level->coins, 81);
    EXPECT_EQ(level->satisfied, 1) << "the big coin dropped once although the small one spins in loops";
    EXPECT_EQ(coinNode(1, "FeiXiaoJinBi_%d"), nullptr);
    EXPECT_EQ(coinNode(1), nullptr);
    EXPECT_EQ(level->seatBusy[1], 0);
}

TEST_F(GameLayerCoinsTest, TheHudShowsCoinsStarMarksAndUnhappyGuests)
{
    level->levelData.tiaojian_chaping = 2;
    const auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget("ProgressBar_"));
    ASSERT_NE(bar, nullptr);
    // Exactly the third threshold: the bar is full, but the third mark comes only at 301.
    level->coins = 300;
    level->unsatisfied = 1;
    level->refresh();
    EXPECT_FLOAT_EQ(bar->getPercent(), 100.0f) << "the bar is full at the third mark";
    EXPECT_EQ(level->starShown, (std::array<int, 3>{1, 1, 0})) << "a mark needs more coins than its threshold";
    EXPECT_EQ(widget("AtlasLabel_bumanyi")->getColor(), engine::Color3B(0, 255, 0));
    engine::Node* marks = widget("Image_gkx_01")->getParent();
    EXPECT_NE(marks->getChildByName("shijiandaoshu_1"), nullptr);
    EXPECT_NE(marks->getChildByName("shijiandaoshu_2"), nullptr);

    level->coins = 301;
    level->unsatisfied = 2;
    level->refresh();
    // Repeated with the same numbers: a mark already given must stay at 1.
    level->refresh();
    EXPECT_EQ(level->starShown, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(label("AtlasLabel_bumanyi"), "2");
    EXPECT_EQ(widget("AtlasLabel_bumanyi")->getColor(), engine::Color3B(255, 0, 0)) << "red at the limit";
    play(1.0f);
    EXPECT_EQ(marks->getChildByName("shijiandaoshu_3"), nullptr) << "the chest leaves a gold mark behind";

    level->resetLevel();
    EXPECT_EQ(level->starShown, (std::array<int, 3>{}));
}

} // namespace
