/*
 * Checks the monthly sign-in calendar, opened through tile 4 of the activities hub. Its query
 * (qiandao_id=1) brings the month, the number of days signed and whether today is signed, and from
 * that the grid, labels and button are drawn. A sign-in goes out as qiandao_id=2; the player's
 * values change when the answer arrives, by what it books. The tests also cover failed and
 * unreadable answers, and one that arrives after the calendar is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/__String.h"
#include "engine/widgets/Widget.h"
#include "game/screens/menu/GameMenu.h"
#include "game/screens/shop/HuodongLayer.h"
#include "game/screens/shop/QianDaoLayer.h"
#include "game/data/SXmlManage.h"
#include "tests/render/game/screens/shop/ActivityScreenTest.h"

namespace {

using activitytest::ActivityScreenTest;

const char* const kPath = "user/qiandao.lua";

// day 0: the answer names no day; booked: what the server booked with a sign-in (empty:
// no booking).
std::string reply(int status, int month, int count, int signedToday, int day = 0, const std::string& booked = "")
{
    // With day 14, time_data becomes {"month":2,"day":14}; with day 0 the member is left out
    // altogether, not sent as 0.
    const std::string dayMember = day != 0 ? R"(,"day":)" + std::to_string(day) : std::string();
    return R"({"result":[{"status":)" + std::to_string(status) + R"(,"message":"","time_data":{"month":)"
        + std::to_string(month) + dayMember + R"(},"qiandaocishu":)" + std::to_string(count)
        + R"(,"shifouqiandao":)" + std::to_string(signedToday) + (booked.empty() ? "" : R"(,"booked":)" + booked)
        + "}]}";
}

// The sign-in calendar opened through the activities hub with real taps.
class QianDaoLayerTest : public ActivityScreenTest {
protected:
    QianDaoLayer* open()
    {
        // A hub that failed to open is not tapped; the missing calendar is then reported below and
        // returned as null for the caller to assert on.
        if (HuodongLayer* hub = openHub()) {
            tapOn(hub, "Button_hd04");
        }
        QianDaoLayer* calendar = only<QianDaoLayer>();
        EXPECT_NE(calendar, nullptr);
        popIn();
        return calendar;
    }
    engine::Node* grid(QianDaoLayer* calendar) { return find(calendar, "Panel_jchd05"); }
    // Days drawn: the grid's shown cells.
    int shownCells(QianDaoLayer* calendar)
    {
        int count = 0;
        for (engine::Node* cell : grid(calendar)->getChildren()) {
            count += cell->isVisible() ? 1 : 0;
        }
        return count;
    }
    // Cells carry their day as tag, so cell 9 is the ninth day whatever the order of the children.
    engine::Node* cell(QianDaoLayer* calendar, int day) { return grid(calendar)->getChildByTag(day); }
    static int number(int id)
    {
        // Expected counts are read from the reward table itself, so the tests hold when its
        // numbers are changed. A missing entry gives -1.
        const engine::__String* text = SXmlManage::getInstance()->getString("xml/qiandao.xml", std::to_string(id), "number");
        return text != nullptr ? std::stoi(text->getCString()) : -1;
    }
};

TEST_F(QianDaoLayerTest, TheQueryDrawsTheMonthSignedDaysGreyAndOffersTheSignIn)
{
    QianDaoLayer* calendar = open();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->getLocalZOrder(), GameScene::kZPopup);
    EXPECT_FALSE(shown(calendar, "Button_qiandao")) << "nothing before the answer";
    EXPECT_EQ(shownCells(calendar), 0);
    EXPECT_EQ(text(calendar, "Label_qd_yue"), "") << "a blank page before the answer";
    EXPECT_EQ(text(calendar, "Label_qd_ri"), "");

    answerOnly(kPath, "userID=7&qiandao_id=1", reply(1, 2, 5, 0, 14));
    EXPECT_EQ(shownCells(calendar), 29) << "February has 29 days here";
    EXPECT_EQ(text(calendar, "Label_qd_yue"), "2月");
    EXPECT_EQ(text(calendar, "Label_qd_ri"), "14");
    EXPECT_EQ(text(calendar, "Label_ljqdc01"), "本月已签到5次");
    EXPECT_TRUE(shown(calendar, "Button_qiandao"));
    EXPECT_FALSE(shown(calendar, "Button_qiandao_0"));
    for (int day : {1, 5, 6, 29}) {
        SCOPED_TRACE(day);
        ASSERT_NE(cell(calendar, day), nullptr);
        const engine::Color3B colour = cell(calendar, day)->getColor();
        // Five days are signed, so days 5 and 6 are the border: 5 has the grey tint (138, 120), 6
        // keeps plain white at 255.
        EXPECT_EQ(colour.r, day <= 5 ? 138 : 255);
        EXPECT_EQ(colour.g, day <= 5 ? 120 : 255);
    }
    // Month 2 uses the rows 201..229; day 9 sits under day 1, day 2 beside it.
    EXPECT_EQ(text(cell(calendar, 3), "AtlasLabel_hdcs01"), std::to_string(number(203)));
    // Day 9 directly below day 1 means eight cells to a row.
    EXPECT_EQ(cell(calendar, 9)->getPositionX(), cell(calendar, 1)->getPositionX());
    EXPECT_EQ(cell(calendar, 10)->getPositionY(), cell(calendar, 9)->getPositionY());
    EXPECT_GT(cell(calendar, 2)->getPositionX(), cell(calendar, 1)->getPositionX());
    EXPECT_EQ(text(cell(calendar, 1), "Label_vipf02"), "VIP2双倍");
    drawScene("QianDaoLayerTest.png");

    // A later answer reuses the cells (no second day 1).
    const size_t cells = grid(calendar)->getChildren().size();
    // The answer is handed straight to the handler, as the calendar has no second query waiting.
    calendar->HttpResponseChaxun(NetState::Success, engine::__String::create(reply(1, 13, 5, 0)));
    EXPECT_EQ(shownCells(calendar), 30) << "a month outside 1..12 counts 30";
    EXPECT_EQ(text(calendar, "Label_qd_yue"), "") << "no such month, and no day named";
    EXPECT_EQ(text(calendar, "Label_qd_ri"), "");
    // February made 29 cells. The 30-day answer keeps those and adds a single one.
    EXPECT_EQ(grid(calendar)->getChildren().size(), cells + 1);
}

// The server books the day's reward (doubled from its VIP level) with the sign-in; the
// calendar stores exactly that booking and only draws the grid.
TEST_F(QianDaoLayerTest, ASignInSendsOnceAndStoresTheRewardTheServerBooked)
{
    struct Case {
        const char* booked;
        int coins;
        int props;
    };
    const Case cases[] = {{R"({"gamedata":{"jinbi":1000}})", 1000, 0}, {R"({"daoju":{"4":3}})", 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.booked);
        setCoins(0);
        // Coins are reset for each case but this stock is not, so the check below compares the
        // gain against the count before.
        const int props = player()->getDaoju(4);
        // Set back to 1, sign-in due, because the case before leaves it at 2; otherwise the later
        // check for 2 would pass without a sign-in.
        player()->qiandaoState = 1;
        QianDaoLayer* calendar = open();
        ASSERT_NE(calendar, nullptr);
        answerOnly(kPath, "userID=7&qiandao_id=1", reply(1, 3, 4, 0));
        // The month's block of rows does not follow from its number: month 3 starts at row 1,
        // while month 1 uses 101 onwards and month 2 uses 201 onwards.
        EXPECT_EQ(text(cell(calendar, 1), "AtlasLabel_hdcs01"), std::to_string(number(1))) << "rows 1..31";

        tapOn(calendar, "Button_qiandao");
        // Tapped again while the first request is still open.
        tapOn(calendar, "Button_qiandao");
        ASSERT_EQ(net.count(), 1u) << "a double tap sends once";
        EXPECT_EQ(net.body(0), "userID=7&qiandao_id=2");
        EXPECT_EQ(player()->getJinbi(), 0) << "nothing before the answer";
        net.answer(0, reply(1, 3, 5, 1, 0, c.booked));
        net.clear();
        advance(0.0f);
        EXPECT_EQ(player()->getJinbi(), c.coins);
        EXPECT_EQ(player()->getDaoju(4), props + c.props);
        EXPECT_EQ(player()->qiandaoState, 2);
        EXPECT_EQ(prompted(calendar), word("lingquchenggong"));
        EXPECT_FALSE(shown(calendar, "Button_qiandao"));
        EXPECT_TRUE(shown(calendar, "Button_qiandao_0"));

        // After the sign-in this second button stands in place of the first, and tapping it closes
        // the calendar instead of sending anything more.
        tapOn(calendar, "Button_qiandao_0");
        advance(0.0f);
        EXPECT_EQ(only<QianDaoLayer>(), nullptr) << "signed: the button closes";
        nextPrompt();
    }
    // A sign-in that books nothing stores nothing; the calendar still shows the day signed.
    setCoins(0);
    QianDaoLayer* calendar = open();
    ASSERT_NE(calendar, nullptr);
    answerOnly(kPath, "userID=7&qiandao_id=1", reply(1, 3, 4, 0));
    tapOn(calendar, "Button_qiandao");
    net.answer(0, reply(1, 3, 5, 1));
    net.clear();
    advance(0.0f);
    EXPECT_EQ(player()->getJinbi(), 0);
    EXPECT_NE(prompted(root), word("lingquchenggong"));
    EXPECT_TRUE(shown(calendar, "Button_qiandao_0"));
}

TEST_F(QianDaoLayerTest, FailedOrRefusedAnswersChangeNothing)
{
    setDiamonds(0);
    QianDaoLayer* calendar = open();
    ASSERT_NE(calendar, nullptr);
    answerOnly(kPath, "userID=7&qiandao_id=1", reply(1, 1, 4, 0));
    tapOn(calendar, "Button_qiandao");
    ASSERT_EQ(net.count(), 1u);
    net.fail(0);
    net.clear();
    advance(0.0f);
    const char* const network = "网络错误，请重试";
    EXPECT_EQ(prompted(root), network) << "the player is told";
    // Each refusal or unreadable answer is told: the server's message or the network error.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"result":[{"status":0,"message":"今天已经签到过了"}]})", "今天已经签到过了"}, {"not json", network},
        {R"({"result":[5]})", network}, {R"({"result":[{"qiandaocishu":5}]})", network}};
    // The answers fail at different depths: a proper refusal with its message, text that is not
    // JSON, a result entry that is no object, and an object without a status. Each round taps
    // again, which also proves that the failure before it released the button.
    for (const auto& [answer, told] : bad) {
        SCOPED_TRACE(answer);
        // Three of the answers lead to the same network text, so the earlier prompt must go first,
        // or a leftover one would satisfy the check.
        nextPrompt();
        tapOn(calendar, "Button_qiandao");
        ASSERT_EQ(net.count(), 1u) << "the button is live again after a failed answer";
        net.answer(0, answer);
        net.clear();
        advance(0.0f);
        EXPECT_EQ(prompted(root), told);
    }
    EXPECT_EQ(player()->getZuanshi(), 0);
    // Still the 4 from the query, although the last unreadable answer carried a count of 5.
    EXPECT_EQ(text(calendar, "Label_ljqdc01"), "本月已签到4次");
    // Day 5 of month 1 is row 105 (5 diamonds): a good answer stores what it booked.
    tapOn(calendar, "Button_qiandao");
    net.answer(0, reply(1, 1, 5, 1, 0, R"({"gamedata":{"zuanshi":)" + std::to_string(number(105)) + "}}"));
    advance(0.0f);
    EXPECT_EQ(player()->getZuanshi(), number(105));
}

TEST_F(QianDaoLayerTest, ASignInAnsweredAfterTheCalendarClosedIsDropped)
{
    setCoins(0);
    QianDaoLayer* calendar = open();
    ASSERT_NE(calendar, nullptr);
    answerOnly(kPath, "userID=7&qiandao_id=1", reply(1, 3, 4, 0));
    tapOn(calendar, "Button_qiandao");
    // The waiting overlay holds taps meanwhile; the scene may still let the calendar go.
    calendar->removeFromParent();
    // Draining the pool lets go of the removed calendar, so the answer below arrives when it no
    // longer exists, not merely when it is off the screen.
    drainPool();
    ASSERT_EQ(only<QianDaoLayer>(), nullptr);
    // Removing the calendar does not withdraw its request, so the answer can still come in.
    ASSERT_EQ(net.count(), 1u);
    net.answer(0, reply(1, 3, 5, 1, 0, R"({"gamedata":{"jinbi":500}})"));
    advance(0.0f);
    EXPECT_EQ(player()->getJinbi(), 0) << "a closed calendar takes nothing; the next login brings it";
}

} // namespace
