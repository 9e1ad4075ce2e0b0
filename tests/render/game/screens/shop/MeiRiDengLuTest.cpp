/*
 * Checks the seven-day login rewards: the order of the rows, the claim buttons, the VIP header,
 * the icon tip and what a claim stores. open() shows the pop-up and answers its query
 * (qiandao_id=1), which tells how many days are claimed and whether today's claim is made. A claim
 * goes out as qiandao_id=2, and the player gains what the reply's "booked" part lists, not what
 * the reward table lists. Requests are counted by index in net, so it is cleared after an answer
 * before the next one is examined.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/__String.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Widget.h"
#include "game/screens/menu/GameMenu.h"
#include "game/screens/shop/MeiRiDengLu.h"
#include "game/screens/shop/ShopScene.h"
#include "tests/render/game/screens/shop/ActivityScreenTest.h"
#include "game/base/GameClock.h"
#include "game/net/NetReply.h"

namespace {

using activitytest::ActivityScreenTest;
using engine::ui::Widget;

const char* const kPath = "user/qitiandenglu.lua";

// booked: what the server booked with a claim (empty: no booking).
std::string reply(int status, int claimed, int today, const std::string& booked = "")
{
    // reply(1, 4, 1) gives status 1, four days claimed, today claimed and no "booked" member at
    // all. The booked text is pasted in unquoted, so it must be a complete JSON object itself.
    return R"({"result":[{"status":)" + std::to_string(status) + R"(,"message":"","time_data":{"month":3},)"
        + R"("qitiandenglucishu":)" + std::to_string(claimed) + R"(,"shifouqiandao":)" + std::to_string(today)
        + (booked.empty() ? "" : R"(,"booked":)" + booked) + "}]}";
}

// The seven-day rewards as the main menu opens them; the buttons inside get real taps.
class MeiRiDengLuTest : public ActivityScreenTest {
protected:
    void SetUp() override
    {
        ActivityScreenTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function only, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        // The menu's own seven-day query is out of the way.
        root->getGameMenu()->setQitianSent(true);
        // Two days and one hour ahead: the spare hour keeps the count-down at two days however
        // slowly the test runs.
        player()->newPlayerUntil = GameClock::now() + 2 * 86400 + 3600;
    }
    MeiRiDengLu* open(int claimed, int today)
    {
        root->showMeiRiDengLu(nullptr);
        MeiRiDengLu* popup = only<MeiRiDengLu>();
        // ASSERT_NE can't be used in a function that returns a value. A missing pop-up is
        // therefore recorded here and handed back as null, for the caller's own ASSERT_NE to stop
        // the test.
        EXPECT_NE(popup, nullptr);
        popIn();
        if (popup != nullptr) {
            answerOnly(kPath, "userID=7&qiandao_id=1", reply(1, claimed, today));
        }
        return popup;
    }
    engine::ui::ScrollView* list(MeiRiDengLu* popup) const
    {
        return dynamic_cast<engine::ui::ScrollView*>(find(popup, "ScrollView_flg"));
    }
    Widget* row(MeiRiDengLu* popup, int day) const
    {
        // Rows are tagged with their day, so a row is found by day wherever the sorting has put
        // it.
        return dynamic_cast<Widget*>(list(popup)->getChildByTag(day));
    }
    // The slot a day's row stands in, 0 at the top (the list is seven slots high).
    int slot(MeiRiDengLu* popup, int day) const
    {
        const float height = list(popup)->getInnerContainerSize().height;
        const float pitch = height / 7.0f;
        // Positions grow upwards, so the distance is taken from the top slot's centre. With a
        // height of 700 the pitch is 100: a row at y 650 gives (700 - 50 - 650) / 100 = slot 0,
        // one at 250 gives slot 4. The added 0.5 rounds to the nearest slot instead of cutting
        // down.
        return static_cast<int>((height - pitch / 2.0f - row(popup, day)->getPositionY()) / pitch + 0.5f);
    }
    Widget* claim(MeiRiDengLu* popup, int day) const { return seek(row(popup, day), "Button_lingqu"); }
    bool live(MeiRiDengLu* popup, int day) const
    {
        Widget* button = claim(popup, day);
        // Visibility alone is not enough, since claimed days keep a visible but dim button.
        return button->isVisible() && button->isBright() && button->isTouchEnabled();
    }
};

TEST_F(MeiRiDengLuTest, TheNextClaimStandsOnTopAndTheClaimedDaysGreyAtTheBottom)
{
    GameTools::setIntForKey("jileivipzuanshi", 30);
    MeiRiDengLu* popup = open(3, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), GameScene::kZPopup);
    // Indexed by day - 1. With three days claimed, day 4 takes slot 0, days 5 to 7 follow in slots
    // 1 to 3, and days 1 to 3 drop to slots 4 to 6.
    const int slots[] = {4, 5, 6, 0, 1, 2, 3};
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        ASSERT_NE(row(popup, day), nullptr);
        EXPECT_EQ(slot(popup, day), slots[day - 1]);
        EXPECT_EQ(live(popup, day), day == 4);
        EXPECT_EQ(claim(popup, day)->isVisible(), day <= 4) << "claimed days keep a dim button";
        EXPECT_EQ(shown(row(popup, day), "Label_61"), day > 4);
    }
    EXPECT_EQ(text(row(popup, 5), "Label_61"), "第5天");
    // Day 4: "10,20;1,3" fills two icons only.
    EXPECT_EQ(text(find(row(popup, 4), "Image_qdg01"), "Label_sl01"), "x20");
    EXPECT_EQ(text(find(row(popup, 4), "Image_qdg02"), "Label_sl01"), "x3");
    EXPECT_FALSE(shown(row(popup, 4), "Image_qdg03"));
    EXPECT_TRUE(shown(row(popup, 7), "Image_qdg03")) << "day 7 has three rewards";
    // The header: VIP 0 with 30 of the 60 diamonds level 1 needs.
    EXPECT_EQ(text(popup, "AtlasLabel_vipj01"), "0");
    EXPECT_EQ(text(popup, "AtlasLabel_vipj02"), "1");
    EXPECT_EQ(text(popup, "AtlasLabel_czz02"), "30:60");
    EXPECT_EQ(text(popup, "Label_zgm01"), "30");
    EXPECT_EQ(text(popup, "Label_zgm_line"), "再充值即可成为VIP1");
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(popup, "ProgressBar_cz02"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 50.0f);
    // The character after the digit takes three bytes in UTF-8, so four bytes cover "2天". The rest
    // of the label changes with the clock and is left out.
    EXPECT_EQ(text(popup, "Label_hdjs01").substr(0, 4), "2天") << text(popup, "Label_hdjs01");
    drawScene("MeiRiDengLuTest.png");
}

// All seven days are in view at once, each row wholly inside the list, with its icons,
// counts and button or day inside the row.
TEST_F(MeiRiDengLuTest, AllSevenDaysShowAtOnce)
{
    MeiRiDengLu* popup = open(2, 0);
    ASSERT_NE(popup, nullptr);
    engine::ui::ScrollView* view = list(popup);
    ASSERT_NE(view, nullptr);
    const auto worldBox = [](const engine::Node* node) {
        const engine::Rect local = node->getBoundingBox();
        // A bounding box is given in the parent's coordinates, so the parent does the conversion.
        // Both corners are converted, not one corner and the size, so that scaling further up the
        // tree is counted; rotated nodes are not catered for.
        const engine::Vec2 low = node->getParent()->convertToWorldSpace(local.origin);
        const engine::Vec2 high =
            node->getParent()->convertToWorldSpace(engine::Vec2(local.getMaxX(), local.getMaxY()));
        return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    };
    const auto within = [](const engine::Rect& inner, const engine::Rect& outer) {
        // Half a unit of slack on each side absorbs float rounding from the conversions.
        return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f
            && inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
    };
    // This is the list's own box, the window the player sees, not the inner container, which could
    // be taller.
    const engine::Rect shownPart = worldBox(view);
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        Widget* each = row(popup, day);
        ASSERT_NE(each, nullptr);
        ASSERT_TRUE(each->isVisible());
        const engine::Rect box = worldBox(each);
        EXPECT_TRUE(within(box, shownPart)) << "the row lies outside the list's view";
        for (const char* part : {"Image_qdg01", "Image_qdg02", "Image_qdg03", "Button_lingqu", "Label_61"}) {
            auto* piece = dynamic_cast<Widget*>(find(each, part));
            // A day with fewer rewards hides its spare icons, and a row shows either the button or
            // the day label, so absent and hidden parts are skipped.
            if (piece != nullptr && piece->isVisible()) {
                EXPECT_TRUE(within(worldBox(piece), box)) << part << " sticks out of its row";
            }
        }
        for (const char* icon : {"Image_qdg01", "Image_qdg02", "Image_qdg03"}) {
            auto* slot = dynamic_cast<Widget*>(find(each, icon));
            // The count labels share one name, so each is looked up inside its own icon; a search
            // from the row could not tell them apart.
            auto* count =
                slot != nullptr && slot->isVisible() ? dynamic_cast<Widget*>(find(slot, "Label_sl01")) : nullptr;
            if (count != nullptr) {
                EXPECT_TRUE(within(worldBox(count), box)) << icon << "'s count sticks out of its row";
            }
        }
    }
    EXPECT_LE(view->getInnerContainerSize().height, view->getContentSize().height) << "nothing to scroll to";
    drawScene("MeiRiDengLuTest.all_days.png");
}

TEST_F(MeiRiDengLuTest, AClaimIsSentOnceAndGrantedOnlyWhenTheServerConfirmsIt)
{
    setDiamonds(0);
    setStock(1, 0);
    MeiRiDengLu* popup = open(3, 0);
    ASSERT_NE(popup, nullptr);
    renderFrame(scene);
    tapOn(claim(popup, 4));
    // The first request is still unanswered at this tap, so a second one would show up in the
    // count.
    tapOn(claim(popup, 4));
    ASSERT_EQ(net.count(), 1u) << "a double tap sends once";
    EXPECT_EQ(net.body(0), "userID=7&qiandao_id=2");
    EXPECT_EQ(player()->getZuanshi(), 0) << "nothing at the tap";

    // Refused: nothing granted, the button is live again.
    net.answer(0, R"({"result":[{"status":0,"message":"今天已经领取过了"}]})");
    // Empties the list of requests, so that the next claim is again request 0 and the count of 1
    // holds.
    net.clear();
    advance(0.0f);
    EXPECT_EQ(player()->getZuanshi(), 0);
    EXPECT_TRUE(live(popup, 4));

    renderFrame(scene);
    tapOn(claim(popup, 4));
    ASSERT_EQ(net.count(), 1u);
    // A claim that books nothing stores nothing and says nothing was received.
    net.answer(0, reply(1, 4, 1));
    net.clear();
    advance(0.0f);
    EXPECT_EQ(player()->getZuanshi(), 0);
    EXPECT_NE(prompted(popup), word("lingquchenggong"));
    nextPrompt();
    renderFrame(scene);
    // The reply before left day 4 claimed. Handing the query's handler an answer with three days
    // claimed and today open makes day 4 claimable again, without another request.
    popup->HttpResponseChaxun(NetState::Success, engine::__String::create(reply(1, 3, 0)));
    tapOn(claim(popup, 4));
    ASSERT_EQ(net.count(), 1u);
    // What is stored is the booking, whatever the table's day 4 lists.
    net.answer(0, reply(1, 4, 1, R"({"gamedata":{"zuanshi":20},"daoju":{"1":2}})"));
    net.clear();
    advance(0.0f);
    EXPECT_EQ(player()->getZuanshi(), 20);
    // The table lists 3 of item 1 for day 4 and the booking says 2, so this number shows which of
    // them was stored.
    EXPECT_EQ(player()->getDaoju(1), 2);
    EXPECT_EQ(prompted(popup), word("lingquchenggong"));
    EXPECT_FALSE(root->getGameMenu()->getQitianSent()) << "the menu asks again for its badge";
    for (int day = 1; day <= 7; ++day) {
        // Today's claim is made, so day 5 is not live either, although it now heads the list.
        EXPECT_FALSE(live(popup, day)) << day;
    }
    EXPECT_EQ(slot(popup, 5), 0);
    EXPECT_EQ(text(row(popup, 5), "Label_61"), "第5天");
}

TEST_F(MeiRiDengLuTest, VipExperienceSevenDaysAndTheTopLevel)
{
    // Day 3's 30 VIP experience are booked with the claim, through the accumulated diamonds.
    GameTools::setIntForKey("jileivipzuanshi", 40);
    const int coins = player()->getJinbi();
    const size_t sent = net.count();
    const NetReply claimed(kPath,
        engine::__String::create(reply(1, 3, 1, R"({"gamedata":{"jinbi":5000,"jileivipzuanshi":30}})")));
    // Called without an open pop-up: the grant needs just the parsed reply entry and the day.
    EXPECT_TRUE(MeiRiDengLu::lingquJiangli(claimed.first(), 3));
    // 40 + 30 = 70, which passes the 60 that level 1 needs.
    EXPECT_EQ(GameTools::getIntForKey("jileivipzuanshi", 0), 70);
    EXPECT_EQ(player()->getVipLevel(), 1) << "60 reach level 1";
    EXPECT_EQ(player()->getJinbi(), coins + 5000);
    EXPECT_EQ(net.count(), sent) << "the booked points are the server's: nothing is sent";
    // A reply that books no points grants none, whatever the table's day lists.
    const NetReply older(kPath, engine::__String::create(reply(1, 3, 1, R"({"gamedata":{"jinbi":5000}})")));
    EXPECT_TRUE(MeiRiDengLu::lingquJiangli(older.first(), 3));
    EXPECT_EQ(GameTools::getIntForKey("jileivipzuanshi", 0), 70);
    net.clear();

    // Level 5 is the top, so there is no next level to name: the second label repeats 5 and the
    // progress reads as full.
    player()->setVipLevel(5);
    MeiRiDengLu* popup = open(7, 1);
    ASSERT_NE(popup, nullptr);
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        EXPECT_TRUE(claim(popup, day)->isVisible());
        EXPECT_FALSE(live(popup, day));
    }
    EXPECT_EQ(text(popup, "AtlasLabel_vipj02"), "5");
    EXPECT_EQ(text(popup, "AtlasLabel_czz02"), "10000:10000");

    // The event has ended: the count-down stops at 0.
    player()->newPlayerUntil = GameClock::now() - 500;
    // Slightly more than a second, so that the count-down is refreshed once.
    advance(1.1f);
    EXPECT_EQ(text(popup, "Label_hdjs01"), GameTools::getDayTimeString(0));
}

TEST_F(MeiRiDengLuTest, TheTipNamesAnIconAndTheTopUpButtonLeadsToTheVipScreen)
{
    MeiRiDengLu* popup = open(0, 0);
    ASSERT_NE(popup, nullptr);
    renderFrame(scene);
    // Day 3 ("9,5000;8,30"), third from the top: its second icon is VIP experience.
    tapOn(find(row(popup, 3), "Image_qdg02"));
    EXPECT_TRUE(shown(popup, "Panel_cktik01"));
    EXPECT_EQ(text(popup, "Label_tsxx01"), "VIP经验");
    tapOn(popup, "Panel_cktik01");
    EXPECT_FALSE(shown(popup, "Panel_cktik01"));

    tapOn(popup, "Button_chongzhi");
    EXPECT_NE(only<ShopScene>(), nullptr);
    // As with the hub, the pop-up is hidden by the tap and gone from the tree after the next
    // advance().
    EXPECT_FALSE(popup->isVisible());
    advance(0.0f);
    EXPECT_EQ(only<MeiRiDengLu>(), nullptr);
}

} // namespace
