/*
 * Checks the daily top-up pop-up: how its three reward tiers are laid out, what a press does in
 * each state, and how a claim's reply changes those states. A test writes the states and the paid
 * amount into the shared user data, opens the pop-up over the root layer, and calls its button and
 * tip handlers directly. A state of 0 leads to the shop, 1 sends a claim to the server, and 2 does
 * nothing. User data and the mail flag outlive the pop-up, so the fixture sets them again around
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Widget.h"
#include "game/screens/shop/EverydayPay.h"
#include "game/core/PromptBubble.h"
#include "game/screens/shop/ShopScene.h"
#include "game/player/UserData.h"
#include "game/net/WaitOverlay.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

// The daily top-up rewards over the root layer, with the bundle's three tiers
// (6, 30 and 98 a day; gifts 5004 to 5006).
class EverydayPayTest : public RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a root layer that may not be there.
        if (HasFatalFailure()) {
            return;
        }
        player = UserData::getInstance();
        // Three tiers must exist before a test starts, because open() writes to indexes 0 to 2
        // without checking.
        ASSERT_EQ(player->everydaypayList.size(), 3u);
        player->setUserID(77);
        // This flag is a global, so it is cleared both before and after a test; otherwise a claim
        // in one test would show up in the next.
        isEmailFlag = false;
        net.clear();
    }
    void TearDown() override
    {
        isEmailFlag = false;
        RootLayerTest::TearDown();
    }
    EverydayPay* open(int state1, int state2, int state3, int paid)
    {
        // States and amount go in before the pop-up is shown, since its rows, buttons and headline
        // are read from them. The returned pointer can be null, and the helpers below use it
        // without a check.
        player->everydaypayList[0].state = state1;
        player->everydaypayList[1].state = state2;
        player->everydaypayList[2].state = state3;
        player->everydayPay = paid;
        root->showEverydayPay();
        pay = only<EverydayPay>();
        return pay;
    }
    // The rows in list order; row n (from 0) is tier n + 1.
    std::vector<Widget*> rows() const
    {
        std::vector<Widget*> found;
        // A row may sit directly in the scroll view or one container deeper, so both levels are
        // searched. Child order is kept, and that order is what makes row 0 stand for tier 1.
        for (engine::Node* child : find(pay, "ScrollView_mrjl05")->getChildren()) {
            for (engine::Node* row : child->getChildren()) {
                if (row->getName() == "Image_mrc01") {
                    found.push_back(dynamic_cast<Widget*>(row));
                }
            }
            if (child->getName() == "Image_mrc01") {
                found.push_back(dynamic_cast<Widget*>(child));
            }
        }
        return found;
    }
    Widget* rowWidget(int row, const std::string& name) const
    {
        // at() throws for a row that does not exist, where plain indexing would read past the end.
        // A widget of another type comes back as null.
        return dynamic_cast<Widget*>(find(rows().at(row), name));
    }
    engine::ui::Button* claimButton(int row) const
    {
        return dynamic_cast<engine::ui::Button*>(rowWidget(row, "Button_lingqu"));
    }
    // Calls the handler with an ended touch, skipping hit tests, so a button that is dimmed or off
    // screen can be pressed too.
    void press(Widget* widget) { pay->lingquCallBack(widget, Widget::TouchEventType::ENDED); }
    // Every item icon of a row, in child order.
    std::vector<Widget*> items(int row) const
    {
        std::vector<Widget*> found;
        for (engine::Node* child : rows().at(row)->getChildren()) {
            if (child->getName() == "Image_qdg01") {
                found.push_back(dynamic_cast<Widget*>(child));
            }
        }
        return found;
    }
    // The text of the newest prompt bubble on parent ("" when none).
    static std::string promptOn(engine::Node* parent)
    {
        std::string shown;
        for (engine::Node* child : parent->getChildren()) {
            if (child->getTag() != PromptBubble::kTag) {
                continue;
            }
            for (engine::Node* part : child->getChildren()) {
                if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(part)) {
                    // Later bubbles overwrite earlier ones, so the last in child order, the
                    // newest, wins.
                    shown = label->getString();
                }
            }
        }
        return shown;
    }

    UserData* player = nullptr;
    // Not owned: the scene holds the pop-up. Once it has been removed the pointer may dangle until
    // the next open().
    EverydayPay* pay = nullptr;
};

TEST_F(EverydayPayTest, EachTierIsARowWithItsAmountWorthItemsAndState)
{
    ASSERT_NE(open(0, 1, 2, 30), nullptr);
    EXPECT_EQ(pay->getLocalZOrder(), 5);
    EXPECT_EQ(text(pay, "Label_czs01"), "今日已充值30元");
    const std::vector<Widget*> list = rows();
    ASSERT_EQ(list.size(), 3u);
    for (int row = 1; row < 3; ++row) {
        // Rows go downwards from the first, 105 points each: row 2 sits 210 points below row 0.
        EXPECT_EQ(list[row]->getPosition(), list[0]->getPosition() - engine::Vec2(0.0f, 105.0f * row)) << row;
    }
    EXPECT_EQ(text(list[1], "Label_czwb02"), "当日充值满30元");
    EXPECT_EQ(text(list[1], "Label_czwb04"), "价值300钻石");
    // State 0 and state 1 both read as one claim left; state 2 alone uses it up. The buttons
    // follow the same split, so the unreached tier's button stays bright because it still leads
    // somewhere.
    const char* left[] = {"今日剩余1次", "今日剩余1次", "今日剩余0次"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(claimButton(row)->getTag(), row + 1);
        EXPECT_EQ(claimButton(row)->isBright(), row != 2) << row;
        EXPECT_EQ(text(list[row], "Label_sycs01"), left[row]) << row;
    }
    // Tier 3's gift 5006: "1,10;3,10;10,100;2012,3", 80 points apart.
    const std::vector<Widget*> icons = items(2);
    ASSERT_EQ(icons.size(), 4u);
    // The gift text is a list of id,count pairs split by semicolons. An icon's tag holds the id
    // and its label the count, so "2012,3" becomes the fourth icon, 240 points right of the first,
    // with tag 2012 and ":3".
    const int ids[] = {1, 3, 10, 2012};
    const char* counts[] = {":10", ":10", ":100", ":3"};
    for (size_t k = 0; k < icons.size(); ++k) {
        EXPECT_EQ(icons[k]->getTag(), ids[k]);
        EXPECT_FLOAT_EQ(icons[k]->getPositionX(), icons[0]->getPositionX() + 80.0f * k);
        EXPECT_FLOAT_EQ(icons[k]->getPositionY(), icons[0]->getPositionY());
        EXPECT_EQ(text(icons[k], "AtlasLabel_hdcs01"), counts[k]);
        EXPECT_FALSE(find(icons[k], "Image_vipf01")->isVisible());
    }
    EXPECT_EQ(items(0).size(), 2u);
    drawScene("EverydayPayTest.rows.png");
}

TEST_F(EverydayPayTest, ATierNotReachedLeadsToTheVipScreenAndAClaimedOneDoesNothing)
{
    open(0, 2, 2, 0);
    press(claimButton(1));
    EXPECT_EQ(net.count(), 0u);
    EXPECT_EQ(only<EverydayPay>(), pay);
    press(claimButton(0));
    EXPECT_EQ(net.count(), 0u);
    ASSERT_NE(root->getShopScene(), nullptr);
    EXPECT_EQ(root->getShopScene()->getParent(), root);
    // The pop-up is looked for after one more frame, as its removal need not be complete when the
    // press returns.
    advance(0.0f);
    EXPECT_EQ(only<EverydayPay>(), nullptr) << "the pop-up leaves";
}

TEST_F(EverydayPayTest, AClaimAsksTheServerAndItsReplySetsTheStates)
{
    // One reply and what must hold after it: the three states, whether tier 2 counts as claimed,
    // and the prompt on the root layer, with an empty text meaning none.
    struct Case {
        const char* what;
        bool failed;
        std::string reply;
        std::vector<int> states;
        bool claimed;
        const char* prompt;
    };
    const Case cases[] = {
        {"claimed", false,
            R"({"result":[{"status":1,"message":"奖励已发到邮箱","paystate_1":2,"paystate_2":2,"paystate_3":0}]})",
            {2, 2, 0}, true, "奖励已发到邮箱"},
        {"refused", false, R"({"result":[{"status":0,"message":"no","paystate_1":0,"paystate_2":1,"paystate_3":0}]})",
            {0, 1, 0}, false, ""},
        {"states out of range", false, R"({"result":[{"status":2,"paystate_1":7,"paystate_2":-1,"paystate_3":"x"}]})",
            {2, 1, 0}, false, ""},
        {"not JSON", false, "<html>", {2, 1, 0}, false, ""},
        {"request failed", true, "", {2, 1, 0}, false, "获取数据失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(2, 1, 0, 30);
        // Clears earlier requests, so that index 0 below is the claim.
        net.clear();
        press(claimButton(1));
        ASSERT_EQ(net.count(), 1u);
        EXPECT_EQ(net.path(0), "user/email_jiangli.lua");
        EXPECT_EQ(net.body(0), "userID=77&pid=5005&paystate=2");
        EXPECT_TRUE(WaitOverlay::getInstance()->isShown());
        player->everydaypayList[0].state = 2;
        if (c.failed) {
            net.fail(0);
        } else {
            net.answer(0, c.reply);
        }
        // Status does not decide whether states are taken: the refused reply still turns {2, 1, 0}
        // into {0, 1, 0}. Values must be 0 to 2, so 7, -1 and "x" each leave their tier as it was,
        // as do a reply that is not JSON and a failed request.
        for (size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(player->getMeiriLibao(static_cast<int>(n)), c.states[n]) << n;
        }
        EXPECT_EQ(claimButton(1)->isBright(), !c.claimed);
        EXPECT_EQ(text(rows().at(1), "Label_sycs01"), c.claimed ? "今日剩余0次" : "今日剩余1次");
        // The mail flag goes up for a successful claim alone, since that is when the reward lands
        // in the mailbox.
        EXPECT_EQ(isEmailFlag, c.claimed);
        EXPECT_EQ(promptOn(root), c.prompt);
        // Each case opens a fresh pop-up, and open() expects to find exactly one.
        pay->removeFromParent();
        isEmailFlag = false;
        advance(0.5f, 8); // the prompts go, and the next may show
    }
}

TEST_F(EverydayPayTest, AReplyAfterThePopUpClosedIsDropped)
{
    open(1, 0, 0, 6);
    press(claimButton(0));
    ASSERT_EQ(net.count(), 1u);
    pay->removeFromParent();
    // Draining the pool after the removal lets the pop-up really be destroyed, not just detached,
    // before the reply arrives.
    drainPool();
    net.answer(0, R"({"result":[{"status":1,"message":"ok","paystate_1":2,"paystate_2":0,"paystate_3":0}]})");
    EXPECT_FALSE(isEmailFlag);
    // The reply says 2 for tier 1; a state still at 1 shows that nothing in it was applied.
    EXPECT_EQ(player->getMeiriLibao(0), 1);
}

TEST_F(EverydayPayTest, AnItemTipNamesTheItem)
{
    open(1, 1, 1, 100);
    // The fourth icon of tier 3 is item 2012. The second tip below is asked for while the first
    // still shows, so the text must be replaced in place.
    Widget* icon = items(2).at(3);
    pay->tipCallBack(icon, Widget::TouchEventType::ENDED);
    EXPECT_TRUE(find(pay, "Panel_cktik01")->isVisible());
    EXPECT_EQ(text(pay, "Label_tsxx01"), "家庭影院");
    pay->tipCallBack(items(0).at(0), Widget::TouchEventType::ENDED);
    EXPECT_EQ(text(pay, "Label_tsxx01"), "一键上菜");
}

} // namespace
