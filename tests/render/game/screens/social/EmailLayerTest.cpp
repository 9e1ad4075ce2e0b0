/*
 * Opens the mail box from the main menu, taps its buttons, plays the server's part by answering
 * the recorded requests, and checks what is then sent, shown and stored. The fixture leaves the
 * box open with its list request unanswered; a test usually answers that, clears the record so the
 * next request is number 0, taps, and answers again. Rows are looked up by their place in a list,
 * so a row that moves is found under a new number. The mail flag and the game random are globals
 * that teardown resets. A second fixture builds on the first for lists that fail to load or come
 * back empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/__String.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "game/screens/social/EmailLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/base/GameRandom.h"
#include "game/screens/social/HaoYouLayer.h"
#include "game/core/LiBaoLayer.h"
#include "game/core/LoadNotice.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"
#include "tests/support/RefusingStore.h"

namespace {

using engine::ui::CheckBox;
using engine::ui::Widget;
using roottest::RootLayerTest;

// Builds a JSON array of people with consecutive ids. The name ends in the id and "index" is the
// place in the array, so a test can tell which person a row shows: people(3, 100) gives 厨师100 to
// 厨师102 with index 0 to 2. The avatar number runs from 1 to 12 and then starts over, so i = 12
// gets 1 again. A count of 0 gives "[]".
std::string people(int count, int firstId)
{
    std::string rows;
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        rows += (i > 0 ? "," : "") + std::string(R"({"userID":)") + std::to_string(id) + R"(,"touxiang":)"
            + std::to_string(i % 12 + 1) + R"(,"name":"厨师)" + std::to_string(id) + R"(","index":)" + std::to_string(i)
            + "}";
    }
    return "[" + rows + "]";
}

// A list reply: requests, stamina asks, friends and mails as given (raw JSON arrays).
std::string listReply(int requests, int asks, int friends, const std::string& mails = "[]", int mailCount = -1)
{
    // Requests start at id 100, stamina asks at 200 and friends at 300, so an id found in the
    // wrong list stands out. Those three counts match their arrays, but mailCount goes out as
    // given: a test may count fewer mails than it sends, and the default sends -1 beside an empty
    // array.
    return R"({"result":[{"status":1,"email_jiahaoyou":)" + people(requests, 100) + R"(,"email_jiahaoyou_count":)"
        + std::to_string(requests) + R"(,"email_zengtili":)" + people(asks, 200) + R"(,"email_zengtili_count":)"
        + std::to_string(asks) + R"(,"haoyou_list":)" + people(friends, 300) + R"(,"haoyou_list_count":)"
        + std::to_string(friends) + R"(,"email_jiangli":)" + mails + R"(,"email_jiangli_count":)"
        + std::to_string(mailCount) + "}]}";
}

// The order matters, because the claim tests name these mails by place. Place 0 is shown as 钻石 x50
// and place 1 as the pack 鲜蔬大礼包, both worked out from the id, while place 2 has id 0 and shows its
// own info text instead.
const char* const kMails = R"([{"userID":8,"name":"兑换码奖励","id":10,"num":50},
    {"userID":8,"name":"新手礼包","id":5202,"num":1},
    {"userID":3,"name":"小美送来的体力","id":0,"num":5,"info":"送你5点体力"},
    {"userID":8,"name":"装饰奖励","id":2004,"num":7}])";

// The mail box opened from the main menu's mail button, with real taps.
class EmailLayerTest : public RootLayerTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base setup only leaves that function, so the failure has to be
        // asked for before the menu is used. The user id must be set before the tap, since opening
        // the box sends it as userID=7.
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadToMenu();
        UserData::getInstance()->setUserID(7);
        isEmailFlag = false;
        // Drops what was recorded while loading, so the list request sent by the next tap is
        // number 0, where answerList() looks for it.
        net.clear();
        tapNode(root->getGameMenu()->getWidgetByName("Button_menu_6"));
        box = only<EmailLayer>();
        ASSERT_NE(box, nullptr);
        // The pop-in.
        advance(0.0f);
        // The step of no time before this one lets the pop-in begin, so that the whole quarter
        // second counts towards it. The first test relies on the close button being visible from
        // here on.
        advance(0.25f);
    }
    void TearDown() override
    {
        // Both are globals that outlive the scene. A flag left on by one test would be the
        // starting value that the next one reads.
        setGameRandom(nullptr);
        isEmailFlag = false;
        RootLayerTest::TearDown();
    }

    // A tap at the centre of a shown node, on a drawn frame (drawing lays the pages out).
    void tapNode(engine::Node* node)
    {
        // The cast also turns a null node into a failed assertion, so a row or button that was not
        // found can be passed straight in. The assertion leaves only this helper: the test goes on
        // and its later checks still run.
        auto* widget = dynamic_cast<Widget*>(node);
        ASSERT_NE(widget, nullptr);
        renderFrame(scene);
        tapCentre(widget);
        advance(0.0f);
    }
    void tapNamed(const std::string& name, engine::Node* under = nullptr) { tapNode(find(under ? under : box, name)); }
    void answerList(const std::string& reply)
    {
        // Always answers request 0, so it must come before net.clear() and before other requests
        // take that number. The path check reports a test that breaks this order.
        ASSERT_GE(net.count(), 1u);
        EXPECT_EQ(net.path(0), "user/email.lua");
        net.answer(0, reply);
        advance(0.0f);
    }
    engine::ui::ScrollView* view(const char* name) const
    {
        return dynamic_cast<engine::ui::ScrollView*>(find(box, name));
    }
    // The tag is the row's present place in its list, counted from 0, not a user id. After an
    // answered row moves down, the same tag therefore gives a different person or mail. Returns
    // null when the list or the row does not exist.
    Widget* row(const char* viewName, int tag) const
    {
        engine::ui::ScrollView* scroll = view(viewName);
        return scroll != nullptr ? dynamic_cast<Widget*>(scroll->getChildByTag(tag)) : nullptr;
    }
    // A node that is not found counts as not shown. A false result alone therefore does not prove
    // that the name exists in the layout; a test that also expects true for that name at another
    // moment does.
    bool shown(engine::Node* under, const char* name) const
    {
        engine::Node* node = find(under, name);
        return node != nullptr && node->isVisible();
    }
    bool badge(int tab) const { return shown(find(box, "Button_youjian" + std::to_string(tab)), "Image_83"); }
    std::string promptText() const
    {
        // The loop has no break, so if the root holds several prompt bubbles the last one wins. Of
        // that bubble, the first child that is a label gives the text. No bubble gives an empty
        // string, which is why some tests compare with EXPECT_NE.
        engine::Node* bubble = nullptr;
        for (engine::Node* child : root->getChildren()) {
            bubble = child->getTag() == GameScene::kPromptTag ? child : bubble;
        }
        if (bubble == nullptr) {
            return "";
        }
        for (engine::Node* child : bubble->getChildren()) {
            if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(child)) {
                return label->getString();
            }
        }
        return "";
    }
    std::vector<int> ids(const std::vector<YouJianData>& rows) const
    {
        // Keeps the order of the rows, so one comparison checks both who is in the list and how
        // the answers moved them.
        std::vector<int> out;
        for (const YouJianData& entry : rows) {
            out.push_back(entry.userID);
        }
        return out;
    }
    // The prompt gate opens again a second later.
    void waitForPrompts()
    {
        advance(0.0f);
        // Slightly more than the second the gate needs. Without the wait, a prompt raised soon
        // after another would not show and promptText() would not return it.
        advance(1.1f);
    }

    // Not owned here: the scene holds the box. After the box is closed the pointer must not be
    // used until it is fetched again, as reopen() does.
    EmailLayer* box = nullptr;
};

TEST_F(EmailLayerTest, OpensFromTheMenuAtZSixAsksForTheListAndShowsTheInviteUntilItComes)
{
    EXPECT_EQ(box->getLocalZOrder(), 6);
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), "user/email.lua");
    EXPECT_EQ(net.body(0), "userID=7");
    EXPECT_TRUE(shown(box, "Button_guanbi")) << "after the pop-in";
    EXPECT_EQ(box->getTab(), 0);
    EXPECT_TRUE(shown(box, "Button_yqhy"));
    EXPECT_FALSE(shown(box, "Panel_quanbu"));
    EXPECT_FALSE(shown(box, "Button_qblq"));
    EXPECT_EQ(text(box, "AtlasLabel_hysxs01"), "0:30");
    for (int tab = 0; tab < 4; ++tab) {
        EXPECT_FALSE(badge(tab));
    }
    // Sets the flag by hand to show that the box's update does not overwrite it before a list has
    // come. With no badge lit, an update that already followed the badges would turn it off.
    isEmailFlag = true;
    advance(0.1f);
    EXPECT_TRUE(isEmailFlag) << "no list yet: the flag keeps the menu's value";

    // The invite opens the friends list on its add panel; the mail box stays.
    answerList(listReply(0, 0, 0));
    EXPECT_TRUE(shown(box, "Button_yqhy"));
    tapNamed("Button_yqhy");
    HaoYouLayer* friends = only<HaoYouLayer>();
    ASSERT_NE(friends, nullptr);
    EXPECT_TRUE(friends->getDirect()) << "opened on its add panel, as from the mail box";
    EXPECT_TRUE(shown(friends, "Image_tzhy01"));
    EXPECT_EQ(only<EmailLayer>(), box);
}

TEST_F(EmailLayerTest, TheListReplyFillsThePagesWithinItsCountsAndTheFlagFollowsTheBadges)
{
    const std::string mails = R"([{"userID":8,"name":"A","id":9,"num":500},{"userID":8,"name":"B"},)"
                              R"({"userID":8,"name":"C","id":10}])";
    // Two of the three mails counted; 'B' lacks id, num and info.
    answerList(listReply(3, 0, 7, mails, 2));
    // The reply holds three mails but counts two, so C is left out. B comes without the other
    // fields and gets the defaults: id 0, num 1 and an empty info.
    ASSERT_EQ(box->getJiangli().size(), 2u);
    const JiangliData& bare = box->getJiangli()[1];
    EXPECT_EQ(bare.id, 0);
    EXPECT_EQ(bare.num, 1);
    EXPECT_EQ(bare.info, "");
    EXPECT_EQ(ids(box->getJiahaoyou()), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(box->getHaoyou().size(), 7u);
    EXPECT_EQ(text(box, "AtlasLabel_hysxs01"), "7:30");
    EXPECT_TRUE(badge(0));
    EXPECT_FALSE(badge(1));
    // Seven friends light no badge on tab 2, because nothing there waits for an answer. Tabs 0 and
    // 3 are lit by three requests and two unclaimed mails.
    EXPECT_FALSE(badge(2));
    EXPECT_TRUE(badge(3));
    EXPECT_TRUE(shown(box, "Panel_quanbu")) << "requests wait: the bulk controls replace the invite";
    EXPECT_FALSE(shown(box, "Button_yqhy"));
    advance(0.1f);
    EXPECT_TRUE(isEmailFlag);
    EXPECT_EQ(text(row("ScrollView_yjjhy02", 2), "Label_wjmz"), "厨师102");
    EXPECT_EQ(text(row("ScrollView_yjxt02", 0), "Label_wjhyqq"), "金币 x500");

    // A refused reply and a failed one change nothing; a reply without mails leaves them.
    net.clear();
    // The handler is called directly, without a request, so replies can follow one another. The
    // failed one carries no data at all, and the three requests must survive both calls.
    box->onEmailResponse(NetState::Success, engine::__String::create(R"({"result":[{"status":0}]})"));
    box->onEmailResponse(NetState::Failed, nullptr);
    EXPECT_EQ(box->getJiahaoyou().size(), 3u);
    // Only the requests are named in this reply, so only they are replaced. The two mails stay
    // because their key is absent, which is not the same as an empty array.
    box->onEmailResponse(NetState::Success,
        engine::__String::create(R"({"result":[{"status":1,"email_jiahaoyou":[],"email_jiahaoyou_count":0}]})"));
    EXPECT_TRUE(box->getJiahaoyou().empty());
    EXPECT_EQ(box->getJiangli().size(), 2u);
    EXPECT_TRUE(shown(box, "Panel_yjyqhy")) << "the invite hint of page 0";
}

TEST_F(EmailLayerTest, AnsweredRowsMoveDownWithTheirOutcomeAndIgnoreAllOnTheStaminaPageSendsHlOrTy)
{
    answerList(listReply(3, 3, 0));
    net.clear();
    tapNamed("Button_ty", row("ScrollView_yjjhy02", 0));
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), "user/email_caozuo.lua");
    EXPECT_EQ(net.body(0), "userID=7&eamil_type=email_jiahaoyou&caozuo=tongyi&index=0");
    // State 1 means the answer has been sent and no reply has come yet. The reply then brings the
    // final state, here 2 for an accepted request.
    EXPECT_EQ(box->getJiahaoyou()[0].state, 1);
    net.answer(0, R"({"result":[{"status":1,"email_jiahaoyou":2}]})");
    // The answered row goes below those that still wait, and the waiting rows keep their order:
    // 100, 101, 102 becomes 101, 102, 100. From here tag 0 is person 101 and tag 2 is person 100.
    EXPECT_EQ(ids(box->getJiahaoyou()), (std::vector<int>{101, 102, 100}));
    EXPECT_TRUE(shown(row("ScrollView_yjjhy02", 2), "Image_hyxz"));
    EXPECT_FALSE(shown(row("ScrollView_yjjhy02", 2), "Button_ty"));
    EXPECT_TRUE(shown(row("ScrollView_yjjhy02", 0), "Button_ty"));
    EXPECT_TRUE(badge(0)) << "two still wait";

    tapNamed("Button_youjian1");
    EXPECT_EQ(box->getTab(), 1);
    advance(0.3f);
    net.clear();
    tapNamed("Button_qbhl");
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.body(0), "userID=7&eamil_type=email_zengtili&hl_or_ty=all_hulue&index=0");
    net.answer(0, R"({"result":[{"status":1,"email_zengtili":3}]})");
    // When the whole page is answered at once, the rows come out in reverse: 200, 201, 202 becomes
    // 202, 201, 200. Code that matches rows by place must read the list again after such a reply.
    EXPECT_EQ(ids(box->getZengtili()), (std::vector<int>{202, 201, 200}));
    for (int tag = 0; tag < 3; ++tag) {
        EXPECT_TRUE(shown(row("ScrollView_yjstl02", tag), "Label_yhl01"));
    }
    EXPECT_FALSE(badge(1));
    net.clear();
    // Accept all sends nothing here, since the three asks were just ignored. The tap itself still
    // lands, so it is the lack of waiting rows that stops the request.
    tapNamed("Button_qbti");
    EXPECT_EQ(net.count(), 0u) << "nothing waits";

    // Accept all on tab 0 answers the two left; a failed answer keeps them at 1.
    tapNamed("Button_youjian0");
    advance(0.3f);
    tapNamed("Button_qbti");
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.body(0), "userID=7&eamil_type=email_jiahaoyou&caozuo=all_tongyi&index=0");
    // Person 100 was answered earlier, so the two at the front are 101 and 102. With no reply to
    // settle them they stay in the sent state, neither accepted nor back to waiting.
    net.fail(0);
    EXPECT_EQ(box->getJiahaoyou()[0].state, 1);
    EXPECT_EQ(box->getJiahaoyou()[1].state, 1);
}

TEST_F(EmailLayerTest, FriendsSitFiveARowAreAskedOnceEachAndLeaveTheGridWhenTheServerAgrees)
{
    // Switches the page directly, before the list has come. The page view, the tab button and the
    // invite must agree on the new page without any data.
    box->setPage(2);
    EXPECT_EQ(dynamic_cast<engine::ui::PageView*>(find(box, "PageView_yjlx"))->getCurPageIndex(), 2);
    EXPECT_TRUE(find(box, "Button_youjian2") != nullptr
        && dynamic_cast<Widget*>(find(box, "Button_youjian2"))->isHighlighted());
    EXPECT_TRUE(shown(box, "Button_yqhy")) << "no friends yet";
    answerList(listReply(0, 0, 7));
    EXPECT_TRUE(shown(box, "Panel_mfti04"));
    Widget* first = row("ScrollView_yjmf02", 0);
    Widget* sixth = row("ScrollView_yjmf02", 5);
    Widget* fifth = row("ScrollView_yjmf02", 4);
    ASSERT_TRUE(first && sixth && fifth);
    // With five to a row, place 5 starts the second row: it has the x of place 0 and lies lower,
    // while place 4 is still level with place 0. The distance between the rows is kept for the
    // check after a friend has left.
    EXPECT_FLOAT_EQ(sixth->getPositionX(), first->getPositionX());
    EXPECT_FLOAT_EQ(fifth->getPositionY(), first->getPositionY());
    const float rowPitch = first->getPositionY() - sixth->getPositionY();
    EXPECT_GT(rowPitch, 50.0f);

    tapNamed("CheckBox_mfqx01");
    EXPECT_TRUE(box->isAllSelected());
    EXPECT_EQ(box->getSelected().size(), 7u);
    EXPECT_TRUE(shown(first, "Image_hyxz"));
    // Ticking a friend again after select-all does not ask twice; unticking drops one.
    tapNode(first);
    // Select-all has put all seven in the selection already, so the first tap on a friend counts
    // as a tick and must not add a second entry. The next tap is the untick: 7, 7, then 6. One
    // friend missing is enough to end the all-selected state.
    EXPECT_EQ(box->getSelected().size(), 7u);
    tapNode(first);
    EXPECT_EQ(box->getSelected().size(), 6u);
    EXPECT_FALSE(box->isAllSelected());
    EXPECT_FALSE(shown(first, "Image_hyxz"));

    net.clear();
    tapNamed("Button_fsqq");
    // One request goes out for each ticked friend. Friend 300 was unticked, so the first body
    // names 301 and its place in the list, which is 1.
    ASSERT_EQ(net.count(), 6u);
    EXPECT_EQ(net.body(0), "userID=7&haoyouID=301&index=1");
    net.answer(0, R"({"result":[{"status":1,"index":1}]})");
    EXPECT_EQ(box->getHaoyou().size(), 6u);
    EXPECT_TRUE(box->getSelected().empty());
    EXPECT_EQ(text(box, "AtlasLabel_hysxs01"), "6:30");
    // Removing friend 301 moves the later friends up one place, and the six left still fill a row
    // of five and one more. The node for place 6 is kept and hidden, not destroyed, which is why
    // it can be asked for its visibility.
    EXPECT_FLOAT_EQ(row("ScrollView_yjmf02", 0)->getPositionY() - row("ScrollView_yjmf02", 5)->getPositionY(),
        rowPitch);
    EXPECT_FALSE(row("ScrollView_yjmf02", 6)->isVisible());
    // A refusal comes with status 0 and a message. The message is shown as the prompt and the
    // friend stays in the grid, so the count remains at six.
    net.answer(1, R"({"result":[{"status":0,"message":"今天已经向TA索要过体力了"}]})");
    EXPECT_EQ(promptText(), "今天已经向TA索要过体力了");
    EXPECT_EQ(box->getHaoyou().size(), 6u);
}

TEST_F(EmailLayerTest, ClaimingAMailGrantsTheListMovesItDownAndGreysItsButton)
{
    answerList(listReply(0, 0, 0, kMails, 4));
    tapNamed("Button_youjian3");
    advance(0.3f);
    EXPECT_EQ(text(row("ScrollView_yjxt02", 0), "Label_wjhyqq"), "钻石 x50");
    EXPECT_EQ(text(row("ScrollView_yjxt02", 1), "Label_wjhyqq"), "鲜蔬大礼包");
    EXPECT_EQ(text(row("ScrollView_yjxt02", 2), "Label_wjhyqq"), "送你5点体力");
    EXPECT_FALSE(shown(box, "Button_qblq"));
    UserData* player = UserData::getInstance();
    const int diamonds = player->getZuanshi();

    net.clear();
    Widget* claim = dynamic_cast<Widget*>(find(row("ScrollView_yjxt02", 0), "Button_yjxtlq"));
    tapNode(claim);
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), "user/email_lingqu.lua");
    EXPECT_EQ(net.body(0), "userID=7&caozuo=lingqu&index=0");
    // The button is switched off as soon as the request is sent, so a second tap before the reply
    // sends nothing. Otherwise one mail could be claimed twice.
    EXPECT_FALSE(claim->isTouchEnabled()) << "one claim at a time";
    tapNode(claim);
    EXPECT_EQ(net.count(), 1u);
    net.answer(0, R"({"result":[{"status":1,"email_jiangli":4,"lingqulist":[{"type":"jiangli","id":10,"num":50}],)"
                  R"("lingqulist_count":1,"booked":{"gamedata":{"zuanshi":50}}}]})");
    // The amount comes from "booked", the part of the reply that changes the player. "lingqulist"
    // gives the text of the prompt, and the tests below let the two differ to show which one
    // counts.
    EXPECT_EQ(player->getZuanshi(), diamonds + 50);
    EXPECT_EQ(promptText(), "获得钻石 x50");
    EXPECT_EQ(box->getJiangli().back().name, "兑换码奖励");
    Widget* moved = dynamic_cast<Widget*>(find(row("ScrollView_yjxt02", 3), "Button_yjxtlq"));
    EXPECT_FALSE(moved->isBright());
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(moved)->getTitleText(), "已领取");
    EXPECT_FALSE(moved->isTouchEnabled());
    EXPECT_TRUE(badge(3));

    // Stamina: a "tili" line adds it and says so.
    waitForPrompts();
    // Starts from a stamina of 10, so the 15 expected below is those 10 plus the 5 booked by the
    // reply.
    player->addTili(10 - player->getTili());
    net.clear();
    // With the diamonds claimed and moved to the end, the pack is at place 0 and the stamina mail
    // at place 1. The index sent is the new place, not the one the mail had in the list reply.
    tapNode(find(row("ScrollView_yjxt02", 1), "Button_yjxtlq"));
    EXPECT_EQ(net.body(0), "userID=7&caozuo=lingqu&index=1");
    const int coins = player->getJinbi();
    // The second line lists -100 coins that "booked" does not mention. The coins must stay as they
    // were, since a listed item alone changes nothing.
    net.answer(0, R"({"result":[{"status":1,"email_jiangli":4,"lingqulist":[{"type":"tili","id":0,"num":5},)"
                  R"({"type":"jiangli","id":9,"num":-100}],"lingqulist_count":2,"booked":{"gamedata":{"tili":5}}}]})");
    EXPECT_EQ(player->getTili(), 15);
    EXPECT_EQ(player->getJinbi(), coins) << "only the booking is stored";
    EXPECT_EQ(promptText(), "获得体力5点");

    // A claim whose reply books nothing stores nothing and tells of no goods.
    waitForPrompts();
    net.clear();
    // The stamina mail has moved down too, so place 1 is now the decoration mail. Its reply lists
    // 500 coins but has no "booked" part, so neither the coins nor the prompt may speak of them.
    tapNode(find(row("ScrollView_yjxt02", 1), "Button_yjxtlq"));
    net.answer(0, R"({"result":[{"status":1,"email_jiangli":4,"lingqulist":[{"type":"jiangli","id":9,"num":500}],)"
                  R"("lingqulist_count":1}]})");
    EXPECT_EQ(player->getJinbi(), coins);
    EXPECT_NE(promptText(), "获得金币 x500");

    // Claim all: the rest; the badge goes off and the menu's flag with it.
    waitForPrompts();
    net.clear();
    // The button was not shown when this page opened, so its handler is called directly in place
    // of a tap. Only the pack is still unclaimed at this point.
    box->menuCallBack(find(box, "Button_qblq"), Widget::TouchEventType::ENDED);
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.body(0), "userID=7&caozuo=all_lingqu&index=0");
    net.answer(0, R"({"result":[{"status":1,"email_jiangli":4,"lingqulist":[],"lingqulist_count":0}]})");
    EXPECT_FALSE(badge(3));
    advance(0.1f);
    EXPECT_FALSE(isEmailFlag);
    net.clear();
    box->menuCallBack(find(box, "Button_qblq"), Widget::TouchEventType::ENDED);
    EXPECT_EQ(net.count(), 0u) << "nothing left to claim";
}

TEST_F(EmailLayerTest, AGiftPackOpensItsPopUpShowsTheServersDrawsAndItsButtonOnlyCloses)
{
    answerList(listReply(0, 0, 0, kMails, 4));
    tapNamed("Button_youjian3");
    advance(0.3f);
    UserData* player = UserData::getInstance();
    const int coins = player->getJinbi();
    const int beef = player->getCailiaoList()[3].num;
    net.clear();
    tapNode(find(row("ScrollView_yjxt02", 1), "Button_yjxtlq"));
    // The server drew the pack's three random units (ingredient 3 each) and booked them.
    net.answer(0, R"({"result":[{"status":1,"email_jiangli":4,"lingqulist":[{"type":"libao","id":5202,"num":1,)"
                  R"("cells":[{"id":3,"num":1,"cailiao":1},{"id":3,"num":1,"cailiao":1},{"id":3,"num":1,"cailiao":1},)"
                  R"({"id":2,"num":2},{"id":9,"num":2000}]}],"lingqulist_count":1,)"
                  R"("booked":{"cailiao":{"3":3},"daoju":{"2":2},"gamedata":{"jinbi":2000}}}]})");
    LiBaoLayer* pack = box->getLibao();
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(pack->isVisible());
    ASSERT_EQ(pack->getCells().size(), 5u);
    // A cell's id needs its "cailiao" mark to be read as an ingredient. The last two cells come
    // without that mark, and the one with id 9 is labelled as 2000 coins.
    EXPECT_EQ(pack->getCells()[0].item, 3);
    EXPECT_TRUE(pack->getCells()[0].ingredient);
    EXPECT_EQ(player->getCailiaoList()[3].num, beef + 3);
    EXPECT_EQ(player->getJinbi(), coins + 2000);
    auto* grid = dynamic_cast<engine::ui::ScrollView*>(find(pack, "ScrollView_jiangli"));
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->getInnerContainerSize().height, 280.0f);
    EXPECT_EQ(text(grid->getChildByTag(4), "Label_name"), "金币 x2000");
    drawScene("EmailLayerTest.libao.png");

    waitForPrompts();
    tapNamed("Button_crbb", pack);
    // The tap only starts the pop-out, so the pack is still visible right after it and is gone
    // once the 0.35 s have passed.
    EXPECT_TRUE(pack->isVisible());
    advance(0.35f);
    EXPECT_FALSE(pack->isVisible());
    EXPECT_EQ(promptText(), "领取成功");
    EXPECT_EQ(player->getJinbi(), coins + 2000) << "the button grants nothing";
}

// A claim the store drops shows none of its goods: no "获得" line and no gift-pack pop-up,
// only the notice that the progress is not saved; the player holds what the store holds.
TEST_F(EmailLayerTest, AClaimTheStoreDropsShowsNoneOfItsGoods)
{
    answerList(listReply(0, 0, 0, kMails, 4));
    tapNamed("Button_youjian3");
    advance(0.3f);
    UserData* player = UserData::getInstance();
    struct Case {
        const char* name;
        int index;
        const char* line;
    };
    // Each line closes the lingqulist array itself and adds the booking after it, so the
    // surrounding text only has to supply the count and the final brackets. The goods come from
    // this scripted reply, whichever row is tapped.
    const Case cases[] = {
        {"diamonds", 0, R"({"type":"jiangli","id":10,"num":50}],"booked":{"gamedata":{"zuanshi":50}})"},
        {"a gift pack", 1,
            R"({"type":"libao","id":5202,"num":1,"cells":[{"id":9,"num":2000}]}],"booked":{"gamedata":{"jinbi":2000}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waitForPrompts();
        const int diamonds = player->getZuanshi();
        const int coins = player->getJinbi();
        net.clear();
        tapNode(find(row("ScrollView_yjxt02", c.index), "Button_yjxtlq"));
        ASSERT_EQ(net.count(), 1u);
        {
            // The refusing store lives only for this block, while the reply is handled. It must
            // exist before the answer, since that is when the booking is stored, and it is gone
            // again before the checks and the next case.
            testsupport::RefusingStore refusing(1);
            ASSERT_TRUE(refusing.ready());
            net.answer(0, std::string(R"({"result":[{"status":1,"email_jiangli":4,"lingqulist":[)") + c.line
                    + R"(,"lingqulist_count":1}]})");
        }
        EXPECT_EQ(promptText(), "存档文件不能写入，本次进度不保存");
        EXPECT_EQ(player->getZuanshi(), diamonds);
        EXPECT_EQ(player->getJinbi(), coins);
        EXPECT_TRUE(box->getLibao() == nullptr || !box->getLibao()->isVisible()) << "no pack is shown";
    }
    setGameRandom(nullptr);
}

TEST_F(EmailLayerTest, SwipingThePagesSelectsTheTabsAndRepliesAfterTheCloseAreDropped)
{
    answerList(listReply(2, 1, 3));
    auto* pages = dynamic_cast<engine::ui::PageView*>(find(box, "PageView_yjlx"));
    ASSERT_NE(pages, nullptr);
    const engine::Vec2 middle = pages->convertToWorldSpace(engine::Vec2(285.0f, 20.0f));
    renderFrame(scene);
    touch(engine::EventTouch::Phase::BEGAN, middle);
    // Ten moves of 30 units, each with its own frame, drag the page 300 units to the left. A
    // single jump would not give the page view the steps of a real finger.
    for (int step = 1; step <= 10; ++step) {
        touch(engine::EventTouch::Phase::MOVED, middle - engine::Vec2(30.0f * static_cast<float>(step), 0.0f));
        advance(1.0f / 60.0f);
        renderFrame(scene);
    }
    touch(engine::EventTouch::Phase::ENDED, middle - engine::Vec2(300.0f, 0.0f));
    // Thirty steps of 1/60 s give the page half a second to settle. The tab is checked only then,
    // because the swipe itself never touches a tab button.
    advance(1.0f / 60.0f, 30);
    EXPECT_EQ(box->getTab(), 1);
    EXPECT_TRUE(shown(box, "Panel_quanbu"));

    // Asking three friends: the first answer lifts the waiting overlay, the box is
    // closed, and the answers after that find nothing to change.
    box->setPage(2);
    tapNamed("CheckBox_mfqx01");
    net.clear();
    tapNamed("Button_fsqq");
    ASSERT_EQ(net.count(), 3u);
    net.answer(0, R"({"result":[{"status":1,"index":0}]})");
    tapNamed("Button_guanbi");
    advance(0.25f);
    advance(0.0f);
    EXPECT_EQ(only<EmailLayer>(), nullptr);
    waitForPrompts();
    // The box is gone, but two of its three requests are still open. Neither reply may reach it,
    // and the refusal's message must not appear as a prompt either.
    net.answer(1, R"({"result":[{"status":0,"message":"late"}]})");
    net.answer(2, R"({"result":[{"status":1,"index":2}]})");
    advance(0.0f);
    EXPECT_NE(promptText(), "late");
}

TEST_F(EmailLayerTest, EveryTabLooksFinished)
{
    answerList(listReply(2, 3, 7, kMails, 4));
    const char* const shots[] = {"requests", "stamina", "friends", "mail"};
    for (int tab = 0; tab < 4; ++tab) {
        // Each page is drawn with rows in it, so its layout can be judged with real content. The
        // pages without rows are drawn by a later test.
        box->setPage(tab);
        advance(0.1f);
        drawScene(std::string("EmailLayerTest.") + shots[tab] + ".png");
    }
    EXPECT_EQ(box->getTab(), 3);
}

} // namespace

namespace {

const char* const kNetworkError = "网络错误，请重试";

// The mail box that has just asked for its list.
class EmailLoadTest : public EmailLayerTest {
protected:
    // Closes the box and opens it again from the menu, once the prompt gate is open.
    void reopen()
    {
        // The waits follow the closing: 0.25 s for the pop-out, then a step without time so the
        // old box is gone. Only then is the record cleared, which makes the new box's list request
        // number 0 again.
        tapNamed("Button_guanbi");
        advance(0.25f);
        advance(0.0f);
        waitForPrompts();
        net.clear();
        tapNode(root->getGameMenu()->getWidgetByName("Button_menu_6"));
        box = only<EmailLayer>();
        ASSERT_NE(box, nullptr);
        advance(0.0f);
        advance(0.25f);
    }
    Widget* hint(int tab) const
    {
        // The pages share the name of this panel, so it has to be searched within one page. Tab 0
        // is Panel_1 and tab 3 is Panel_4. Searching from the box could return another page's
        // hint.
        return dynamic_cast<Widget*>(find(find(box, "Panel_" + std::to_string(tab + 1)), "Panel_yjyqhy"));
    }
};

TEST_F(EmailLoadTest, AListThatCouldNotLoadSaysSoAndTellsTheServersMessageOrTheNetworkError)
{
    struct Case {
        const char* what;
        long code; // 0: the transfer never reached the server
        const char* body;
        const char* told;
    };
    // A refusal that carries a message shows that message; the other failures share the network
    // error. In the HTTP 500 case the body claims status 1, yet the list still counts as not
    // loaded: the transfer's code goes before the body.
    const Case cases[] = {
        {"refused with a message", 200, R"({"result":[{"status":0,"message":"服务器维护中"}]})", "服务器维护中"},
        {"refused without one", 200, R"({"result":[{"status":0}]})", kNetworkError},
        {"HTTP 500", 500, R"({"result":[{"status":1}]})", kNetworkError},
        {"not JSON", 200, "<html>Bad Gateway</html>", kNetworkError},
        {"empty", 200, "", kNetworkError},
        {"no connection", 0, "", kNetworkError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case uses the box that setup opened; the later ones need a fresh box with an
        // unanswered request. The address tells the first case apart, so the loop has to take the
        // cases by reference.
        if (&c != &cases[0]) {
            reopen();
        }
        ASSERT_EQ(net.count(), 1u);
        ASSERT_EQ(net.path(0), "user/email.lua");
        c.code == 0 ? net.fail(0) : net.answer(0, c.body, c.code);
        advance(0.0f);
        EXPECT_EQ(promptText(), c.told);
        EXPECT_TRUE(LoadNotice::shownOn(dynamic_cast<Widget*>(find(box, "Image_yj_paper"))));
        // A failed load must not look like an empty list. The invite, the bulk controls and the
        // empty-list hint therefore stay away on the four tabs, and the load notice takes their
        // place.
        for (int tab = 0; tab < EmailLayer::kTabs; ++tab) {
            box->setPage(tab);
            EXPECT_FALSE(shown(box, "Button_yqhy")) << "tab " << tab;
            EXPECT_FALSE(shown(box, "Panel_quanbu")) << "tab " << tab;
            EXPECT_FALSE(shown(box, "Panel_mfti04")) << "tab " << tab;
            ASSERT_NE(hint(tab), nullptr);
            EXPECT_FALSE(hint(tab)->isVisible()) << "no empty-list hint on tab " << tab;
        }
    }
    drawScene("EmailLayerTest.load-failed.png");
}

TEST_F(EmailLoadTest, EmptyPagesSaySoAndOfferNoAnswersWhenNothingWaits)
{
    answerList(listReply(0, 0, 0));
    EXPECT_FALSE(LoadNotice::shownOn(dynamic_cast<Widget*>(find(box, "Image_yj_paper"))));
    const char* const shots[] = {"empty-requests", "empty-stamina", "empty-friends", "empty-mail"};
    for (int tab = 0; tab < EmailLayer::kTabs; ++tab) {
        SCOPED_TRACE(tab);
        box->setPage(tab);
        ASSERT_NE(hint(tab), nullptr);
        EXPECT_TRUE(hint(tab)->isVisible());
        EXPECT_FALSE(shown(box, "Panel_quanbu")) << "no ignore all or accept all on an empty page";
        advance(0.1f);
        drawScene(std::string("EmailLayerTest.") + shots[tab] + ".png");
    }

    // Asks all answered leave nothing to act on: the answers to all go, the rows stay.
    answerList(listReply(0, 2, 0));
    box->setPage(1);
    EXPECT_TRUE(shown(box, "Panel_quanbu"));
    EXPECT_FALSE(hint(1)->isVisible());
    net.clear();
    tapNamed("Button_qbhl");
    ASSERT_EQ(net.count(), 1u);
    net.answer(0, R"({"result":[{"status":1,"email_zengtili":3}]})");
    advance(0.0f);
    EXPECT_EQ(box->getZengtili().size(), 2u);
    // Two conditions part here. The bulk controls need rows that still wait, while the hint needs
    // a page without rows, so a page of answered asks shows neither.
    EXPECT_FALSE(shown(box, "Panel_quanbu"));
    EXPECT_FALSE(hint(1)->isVisible());
}

} // namespace
