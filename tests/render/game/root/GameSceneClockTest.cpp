/*
 * Steps the scene's two timers by hand, so that minutes of stamina and garden growth pass at once,
 * then reads the player data, the menu labels and the badges. Stamina runs through update, while
 * the server clock, garden and badges run through updateShijian; both work on the shared UserData.
 * Tests that read the menu call runLoadingSteps first. Ticks do not move the fixture's wall time,
 * now, so a test that depends on it moves it itself. The last test feeds sign-in replies straight
 * to their handler.
 */
#include <gtest/gtest.h>

#include "engine/text/LabelProtocol.h"

#include <functional>
#include <string>

#include "engine/core/__String.h"
#include "game/screens/menu/GameMenu.h"
#include "game/player/UserData.h"
#include "game/core/ScreenLayout.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using roottest::RootLayerTest;

// The two one-second timers, ticked by hand.
class GameSceneClockTest : public RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        player = UserData::getInstance();
    }

    // Each step passes one second, so n is both the number of ticks and the seconds counted down.
    void staminaTicks(int n)
    {
        for (int i = 0; i < n; ++i) {
            root->update(1.0f);
        }
    }
    // Each tick also moves serverTime on by one second, which matters where a test sets a time
    // relative to it.
    void clockTicks(int n)
    {
        for (int i = 0; i < n; ++i) {
            root->updateShijian(1.0f);
        }
    }
    // The dot is searched inside its holder because several holders have a child of the same name.
    // A missing dot fails the test here; otherwise the false returned would satisfy an
    // EXPECT_FALSE.
    bool badge(const char* holder) const
    {
        const engine::Node* dot = find(find(root->getGameMenu(), holder), "Image_th01");
        EXPECT_NE(dot, nullptr) << holder;
        return dot != nullptr && dot->isVisible();
    }
    // Returns a reference, so assigning to it changes the player's own list. The id doubles as the
    // index, and at() throws if it is out of range.
    zhuangyuanData& plot(int id) { return player->zhuangyuanList.at(static_cast<size_t>(id)); }
    void fillGarden(int capacity)
    {
        // The values are id, units grown, capacity, seconds to the next unit and interval. A full
        // plot has units equal to capacity and no countdown.
        for (int id = 3; id <= 12; ++id) {
            plot(id) = {id, capacity, capacity, 0, 60};
        }
    }

    UserData* player = nullptr;
};

TEST_F(GameSceneClockTest, StaminaRegrowsOnePointEveryTenMinutesUpToThirty)
{
    runLoadingSteps();
    player->addTili(-1);
    staminaTicks(1);
    EXPECT_EQ(text(root->getGameMenu(), "Label_jiatili"), "09:59+1");
    EXPECT_TRUE(find(root->getGameMenu(), "Label_jiatili")->isVisible());
    EXPECT_EQ(root->getStaminaRunning(), 1);
    // The first tick started the count at 600 and took one second off; 598 more leave 1, so the
    // point is still due.
    staminaTicks(598);
    EXPECT_EQ(player->getTili(), 29);
    EXPECT_EQ(text(root->getGameMenu(), "Label_jiatili"), "00:01+1");
    // The stamp written when the point arrives is compared with now, so the wall time is moved by
    // the same ten minutes.
    now += 600;
    staminaTicks(1);
    EXPECT_EQ(player->getTili(), 30);
    EXPECT_EQ(player->getIntForKey("tilibuzu", 0), now);
    EXPECT_EQ(root->getStaminaRunning(), 0);
    EXPECT_EQ(root->getStaminaSeconds(), 0);
    EXPECT_FALSE(find(root->getGameMenu(), "Label_jiatili")->isVisible()) << "full: no count-down";

    staminaTicks(5);
    EXPECT_EQ(root->getStaminaSeconds(), 0) << "full: nothing counts";
    EXPECT_FALSE(find(root->getGameMenu(), "Label_jiatili")->isVisible());
}

// Stamina filled by other means while the clock counts (a potion, a purchase, a prize):
// the count stops on the next tick and adds nothing; the next payment starts it afresh.
TEST_F(GameSceneClockTest, StaminaFilledWhileCountingStopsTheCountAtOnce)
{
    runLoadingSteps();
    const engine::Node* countdown = find(root->getGameMenu(), "Label_jiatili");
    player->addTili(-2);
    // 600 - 13 = 587 seconds, shown as 09:47.
    staminaTicks(13);
    EXPECT_EQ(text(root->getGameMenu(), "Label_jiatili"), "09:47+1");
    player->addTili(5); // a potion: 33
    staminaTicks(1);
    EXPECT_EQ(root->getStaminaRunning(), 0);
    EXPECT_EQ(root->getStaminaSeconds(), 0);
    EXPECT_FALSE(countdown->isVisible()) << "33/30 shows no count-down";
    // A whole interval, long enough for a count that was still running to add a point.
    staminaTicks(600);
    EXPECT_EQ(player->getTili(), 33) << "no point is added past full";
    EXPECT_FALSE(countdown->isVisible());

    player->addTili(-5); // a level start: 28
    // The count begins again at 600 and shows 09:59; resuming the old one would show 09:46.
    staminaTicks(1);
    EXPECT_EQ(text(root->getGameMenu(), "Label_jiatili"), "09:59+1");
    EXPECT_TRUE(countdown->isVisible());
}

TEST_F(GameSceneClockTest, AGardenPlotGrowsOneUnitAnIntervalUntilFull)
{
    plot(3) = {3, 0, 5, 60, 60};
    plot(4) = {4, 5, 5, 0, 60};
    const int start = player->serverTime;
    clockTicks(59);
    EXPECT_EQ(plot(3).num, 0);
    clockTicks(1);
    EXPECT_EQ(plot(3).num, 1);
    EXPECT_EQ(plot(3).countdown, 60);
    // One unit is there already, so four more intervals of 60 fill the plot to 5. The countdown
    // then rests at 0 instead of going back to 60.
    clockTicks(240);
    EXPECT_EQ(plot(3).num, 5);
    EXPECT_EQ(plot(3).countdown, 0);
    clockTicks(120);
    EXPECT_EQ(plot(3).num, 5);
    EXPECT_EQ(plot(4).num, 5) << "a full plot stays as it is";
    EXPECT_EQ(player->serverTime, start + 420);

    // Offline only the clock moves.
    player->setIsLianwang(false);
    // With one second left, a single online tick would add a unit, so three ticks without one show
    // that growth is halted.
    plot(3) = {3, 0, 5, 1, 60};
    const int day = player->nowdaytime;
    clockTicks(3);
    EXPECT_EQ(plot(3).num, 0);
    EXPECT_EQ(player->serverTime, start + 423);
    EXPECT_EQ(player->nowdaytime, day + 3);
}

TEST_F(GameSceneClockTest, TheMenuBadgesFollowTheClock)
{
    runLoadingSteps();
    player->setGuankaTh(100);
    fillGarden(5);
    player->shenmiJiange = 100;
    // 1000 / 100 is period 10, equal to shenmiId, so the market badge stays off. The later value 3
    // belongs to another period and turns it on.
    player->serverTime = 1000;
    player->shenmiId = 10; // the market of this period was seen
    player->zscjtime = 5000;
    player->sccjtime = 0;
    player->sccjcs = 1;
    clockTicks(1);
    EXPECT_TRUE(badge("Image_sc011")) << "every open plot is full";
    EXPECT_FALSE(badge("Image_js_011"));
    EXPECT_TRUE(badge("Button_cdbx01"));

    // One plot at 4 of 5 is enough to put the garden badge out.
    plot(7).num = 4;
    player->shenmiId = 3;
    player->sccjcs = 0;
    clockTicks(1);
    EXPECT_FALSE(badge("Image_sc011"));
    EXPECT_TRUE(badge("Image_js_011"));
    EXPECT_FALSE(badge("Button_cdbx01"));

    // A plot of a level not reached yet does not count.
    player->setGuankaTh(11);
    clockTicks(1);
    EXPECT_TRUE(badge("Image_sc011"));
    player->setGuankaTh(9);
    // The time is put in the past so that the level is what keeps the chest badge off.
    player->zscjtime = 0;
    clockTicks(1);
    EXPECT_FALSE(badge("Button_cdbx01")) << "the chest opens from level 10";
}

TEST_F(GameSceneClockTest, TheActivityFlags)
{
    runLoadingSteps();
    struct Case {
        const char* name;
        std::function<void(UserData&)> set;
        int flag;
        bool expected;
    };
    // The rows run in order on one player with no reset, so each sets the fields its own flag
    // depends on and earlier flags may stay raised.
    const Case cases[] = {
        {"sign-in state not known", [](UserData& p) { p.qiandaoState = 0; }, 3, false},
        {"sign-in open", [](UserData& p) { p.qiandaoState = 1; }, 3, true},
        {"signed in", [](UserData& p) { p.qiandaoState = 2; }, 3, false},
        {"no tree, few props", [](UserData& p) { p.zhufutime = -1; }, 4, false},
        {"no tree, ten props 7", [](UserData& p) { p.addDaoju(7, 10 - p.getDaoju(7)); }, 4, true},
        {"tree growing", [](UserData& p) { p.zhufutime = p.serverTime + 60; }, 4, false},
        {"tree ready", [](UserData& p) { p.zhufutime = p.serverTime; }, 4, true},
        {"first draw affordable",
            [](UserData& p) {
                p.chouzuanshiNum = 0;
                p.addZuanshi(10);
            },
            5, true},
        {"every draw made", [](UserData& p) { p.chouzuanshiNum = 5; }, 5, false},
        {"first draw too dear",
            [](UserData& p) {
                p.chouzuanshiNum = 0;
                // Leaves a balance of exactly 9, one short of the 10 that the affordable row adds.
                p.addZuanshi(-p.getZuanshi() + 9);
            },
            5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*player);
        clockTicks(1);
        EXPECT_EQ(root->getActivityFlag(c.flag), c.expected);
        EXPECT_FALSE(root->getActivityFlag(1));
        EXPECT_FALSE(root->getActivityFlag(2));
        // The menu badge is the OR of all the flags. It is worked out afresh for each row because
        // a flag left from an earlier row, such as the ready tree, keeps it lit.
        bool any = false;
        for (int i = 0; i < GameScene::kActivityFlags; ++i) {
            any = any || root->getActivityFlag(i);
        }
        EXPECT_EQ(badge("Image_hdtp01"), any);
    }
}

TEST_F(GameSceneClockTest, WithoutTheMenuTheGardenGrowsButNoBadgeChanges)
{
    // The loading steps are left out on purpose, so there is no menu. The plot is one second from
    // a unit, and sign-in state 1 would raise flag 3 if the menu were there.
    plot(3) = {3, 0, 5, 1, 60};
    player->qiandaoState = 1;
    clockTicks(1);
    EXPECT_EQ(plot(3).num, 1);
    EXPECT_FALSE(root->getActivityFlag(3));
}

TEST_F(GameSceneClockTest, AnOpenGardenScreenIsRefreshedEveryTick)
{
    player->setGuankaTh(2);
    plot(4) = {4, 0, 5, 10, 60};
    root->showZhuangYuan();
    ZhuangYuanLayer* garden = root->getZhuangYuan();
    ASSERT_NE(garden, nullptr);
    // The label is looked up once, before the ticks, so the refresh has to change its text in
    // place; rebuilding the row would leave this pointer stale.
    auto* countdown = dynamic_cast<engine::LabelProtocol*>(
        ScreenLayout::find(ScreenLayout::find(garden->getRootWidget(), "Panel_sjsc01", "test"), "Label_schf01", "test"));
    ASSERT_NE(countdown, nullptr);
    clockTicks(2);
    EXPECT_EQ(countdown->getString(), "00:08") << "the first open row is material 4, two seconds on";
}

TEST_F(GameSceneClockTest, TheSignInReplySetsTheDaysState)
{
    struct Case {
        const char* name;
        NetState state;
        const char* reply;
        int expected;
    };
    // Only a numeric status of 1 is accepted: then the flag 1 gives state 2, and 0 or no flag
    // gives state 1. The text "1" is refused like a failed request.
    const Case cases[] = {
        {"signed in", NetState::Success, R"({"result":[{"status":1,"shifouqiandao":1}]})", 2},
        {"open", NetState::Success, R"({"result":[{"status":1,"shifouqiandao":0}]})", 1},
        {"open, no flag", NetState::Success, R"({"result":[{"status":1}]})", 1},
        {"refused", NetState::Success, R"({"result":[{"status":0}]})", 7},
        {"failed", NetState::Failed, "", 7},
        {"not JSON", NetState::Success, "<html>", 7},
        {"status as text", NetState::Success, R"({"result":[{"status":"1"}]})", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is a marker that no accepted reply produces, so finding it afterwards means the
        // handler left the state alone. It is set again for each row so that no result carries
        // over.
        player->qiandaoState = 7;
        engine::__String* text = engine::__String::create(c.reply);
        root->onQiandaoResponse(c.state, text);
        EXPECT_EQ(player->qiandaoState, c.expected);
    }
}

} // namespace
