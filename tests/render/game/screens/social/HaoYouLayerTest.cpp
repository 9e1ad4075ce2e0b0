/*
 * Opens the friends pop-up for player 7, answers its requests by hand and checks the rows, the
 * delete mode, the search, the nearby players and the two ways of closing. The fixture records
 * requests from the moment the pop-up opens: number 0 is the list, and later taps count on from
 * there unless a test clears the record. Most tests answer the list first, then tap and answer the
 * next request. Prompts are read from the whole scene, so tests that raise several of them wait
 * for the old ones to go.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/IMEDispatcher.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/LoadNotice.h"
#include "game/screens/social/HaoYouLayer.h"
#include "game/core/PromptBubble.h"
#include "game/player/UserData.h"
#include "game/net/WaitOverlay.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

// One friend of a list reply.
struct Friend {
    int id;
    const char* name;
    int level;
    int stars;
    int vip;
    // Seconds since the friend was last there, sent as "logintime". The row turns it into words:
    // 86400.0 reads 1天前来过.
    double idle;
    int avatar;
};

// Builds a whole list reply. A negative count means the true number of entries; another value is
// sent as given, so a test can let the count and the entries disagree, as with two friends counted
// as 9.
std::string listReply(const std::vector<Friend>& friends, int count = -1)
{
    std::string entries;
    for (const Friend& f : friends) {
        entries += std::string(entries.empty() ? "" : ",") +
                   engine::formatString(R"({"userID":%d,"name":"%s","level":%d,"allstars":%d,"vip_level":%d,)"
                                        R"("logintime":%.1f,"touxiang":%d})",
                       f.id, f.name, f.level, f.stars, f.vip, f.idle, f.avatar);
    }
    return engine::formatString(R"({"result":[{"status":1,"message":"","haoyou_list_count":%d,"haoyou_list":[%s]}]})",
        count < 0 ? static_cast<int>(friends.size()) : count, entries.c_str());
}

// Player i gets id 200 + i, the name 邻居i and level 10 + i, so a slot shows which entry filled it.
// The third player is 202, 邻居2, level 12. The count works as in listReply().
std::string nearbyReply(int players, int count = -1)
{
    std::string entries;
    for (int i = 0; i < players; ++i) {
        entries += std::string(entries.empty() ? "" : ",") +
                   engine::formatString(R"({"userID":%d,"name":"邻居%d","touxiang":%d,"level":%d})", 200 + i, i,
                       i % 12 + 1, 10 + i);
    }
    return engine::formatString(R"({"result":[{"status":1,"message":"","count":%d,"nearby_list":[%s]}]})",
        count < 0 ? players : count, entries.c_str());
}

void collectTexts(const engine::Node* under, std::string& out)
{
    // Walks the tree depth first and joins the texts without a separator. Comparing the result
    // with one message therefore also proves that no second text was there.
    if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(under)) {
        out += label->getString();
    }
    for (const engine::Node* child : under->getChildren()) {
        collectTexts(child, out);
    }
}

// The friends pop-up over the root layer, opened as the main menu opens it, for player 7;
// every tap is a finger on the widget's centre.
class HaoYouLayerTest : public RootLayerTest {
protected:
    void beforeScene() override
    {
        // The id has to be in place before the pop-up opens, because the list request carries it
        // and open() checks for userID=7.
        player = UserData::getInstance();
        player->setUserID(7);
    }
    void open()
    {
        // Clears the record first, so the list request becomes number 0. The check for exactly one
        // request also shows that opening the pop-up asks for nothing but the list.
        net.clear();
        root->showHaoYou(nullptr);
        layer = only<HaoYouLayer>();
        ASSERT_NE(layer, nullptr);
        advance(0.0f);
        advance(0.3f);
        ASSERT_EQ(net.count(), 1u);
        EXPECT_EQ(net.path(0), HaoYouLayer::kListPath);
        EXPECT_EQ(net.body(0), "userID=7");
    }
    void openWith(const std::vector<Friend>& friends)
    {
        // A failed assertion inside open() leaves only open(), so the answer below would still be
        // tried. The short step afterwards lets the pop-up update with its new list.
        open();
        net.answer(0, listReply(friends));
        advance(1.0f / 60.0f);
    }
    Widget* seek(const std::string& name) const { return dynamic_cast<Widget*>(find(layer, name)); }
    Widget* within(Widget* under, const std::string& name) const
    {
        // Searches below one widget. Rows and player cards use the same names inside, such as
        // Label_wjmz, so a search from the layer could return the label of another row.
        return engine::ui::WidgetSeek::findByName(under, name);
    }
    Widget* row(int i) const
    {
        // Rows are found by their place on screen, counted from 0 after sorting, not by friend id.
        // The result is null past the last row, which the tests use to check how many there are.
        // The list itself must exist, as it is used without a check.
        return dynamic_cast<Widget*>(seek("ScrollView_list")->getChildByTag(HaoYouLayer::kRowTagBase + i));
    }
    std::string label(Widget* under, const std::string& name) const
    {
        // A missing label gives a marker text instead of an empty string, so it can't pass for a
        // label that is there but empty.
        const auto* text = dynamic_cast<const engine::LabelProtocol*>(within(under, name));
        return text != nullptr ? text->getString() : "<no label>";
    }
    bool shown(const std::string& name) const
    {
        const Widget* widget = seek(name);
        return widget != nullptr && widget->isVisible();
    }
    void tap(const std::string& name)
    {
        Widget* widget = seek(name);
        ASSERT_NE(widget, nullptr) << name;
        tapWidget(widget);
    }
    void tapWidget(Widget* widget)
    {
        ASSERT_NE(widget, nullptr);
        tapCentre(widget);
        advance(1.0f / 60.0f);
    }
    void type(const std::string& text)
    {
        // The text goes to the field that has the input focus, not to one named here, so a test
        // must tap the input first. The length is in bytes, as std::string counts it.
        engine::IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
        advance(1.0f / 60.0f); // the field tells of the text at its next update
    }
    engine::ui::TextField* field() const { return dynamic_cast<engine::ui::TextField*>(seek("TextField_shuruID")); }
    // Lets the last prompt go, so the next one may show.
    void quiet() { advance(2.5f); }
    // The texts of every prompt bubble in the scene.
    std::string prompts() const
    {
        std::string texts;
        collectPrompts(scene, texts);
        return texts;
    }
    static void collectPrompts(const engine::Node* under, std::string& out)
    {
        for (const engine::Node* child : under->getChildren()) {
            // Both the tag and the type must match, since another node may carry the same number.
            // The walk does not look for bubbles inside a bubble, so its text is taken once.
            if (child->getTag() == PromptBubble::kTag && dynamic_cast<const PromptBubble*>(child) != nullptr) {
                collectTexts(child, out);
            } else {
                collectPrompts(child, out);
            }
        }
    }

    UserData* player = nullptr;
    HaoYouLayer* layer = nullptr;
};

// The reply order differs from the shown order, which is 13, 12, 11, 14, 15: higher level first,
// then more stars. Several idle times sit on both sides of a change in wording, such as 21599 and
// 21600, or 604799 and 604800.
const std::vector<Friend> kFive = {
    {11, "小满", 5, 30, 0, 21599.0, 2},
    {12, "阿福", 9, 10, 2, 21600.0, 3},
    {13, "糖糖", 9, 20, 0, 86400.0, 4},
    {14, "老王", 3, 7, 1, 604800.0, 5},
    {15, "豆豆", 1, 0, 0, 604799.0, 6},
};

TEST_F(HaoYouLayerTest, TheListShowsFriendsSortedTwoARowWithTheirTexts)
{
    player->setVipLevel(2);
    openWith(kFive);
    // The limit is 30 plus the bonus of the player's VIP level. The table starts at level 1, so
    // level 2 is entry 1.
    const int limit = 30 + player->vipList.at(1).viptq_6;
    EXPECT_EQ(layer->getLimit(), limit);
    EXPECT_EQ(layer->getLocalZOrder(), 6);
    EXPECT_EQ(label(layer->getLayoutRoot(), "Label_wdyxh_1"), "7");
    EXPECT_EQ(label(layer->getLayoutRoot(), "AtlasLabel_hysxs01"), engine::formatString("5:%d", limit));
    EXPECT_FALSE(shown("Panel_yjyqhy"));
    EXPECT_TRUE(shown("Button_guanbi")) << "shown once the pop-in ended";

    struct Row {
        const char* name;
        const char* vip; // "" when hidden
        const char* activity;
        const char* level;
        const char* stars;
    };
    const Row rows[] = {
        {"糖糖", "", "1天前来过", "第9关", "20"},
        {"阿福", "V2", "刚刚离开", "第9关", "10"},
        {"小满", "", "在线", "第5关", "30"},
        {"老王", "V1", "一周以上", "第3关", "7"},
        {"豆豆", "", "6天前来过", "第1关", "0"},
    };
    auto* list = dynamic_cast<engine::ui::ScrollView*>(seek("ScrollView_list"));
    const float height = list->getInnerContainerSize().height;
    // Five friends at two a row need three rows, 210 high in all. If the visible area is taller
    // than that, its height is used instead, so the rows start at the top and not in the middle.
    EXPECT_FLOAT_EQ(height, std::max(210.0f, list->getContentSize().height));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Widget* r = row(i);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->isVisible());
        EXPECT_FALSE(r->isTouchEnabled());
        EXPECT_EQ(label(r, "Label_wjmz"), rows[i].name);
        // VIP 0 hides the label instead of showing V0, so its text is compared only for friends
        // who have a level.
        EXPECT_EQ(within(r, "Label_vip")->isVisible(), rows[i].vip[0] != '\0');
        if (rows[i].vip[0] != '\0') {
            EXPECT_EQ(label(r, "Label_vip"), rows[i].vip);
        }
        EXPECT_EQ(label(r, "Label_zt01"), rows[i].activity);
        EXPECT_EQ(label(r, "Label_wjgs"), rows[i].level);
        EXPECT_EQ(label(r, "AtlasLabel_xs02"), rows[i].stars);
        EXPECT_EQ(label(r, "AtlasLabel_hymc01"), std::to_string(i + 1));
        EXPECT_FALSE(within(r, "Image_xzhy01")->isVisible());
        // Heights count from the bottom, so a row's place is taken off the container's height.
        // Places 0 and 1 lie one row height below the top, and place 4 gives 4 / 2 + 1 = 3 row
        // heights.
        EXPECT_FLOAT_EQ(r->getPositionY(), height - static_cast<float>(i / 2 + 1) * HaoYouLayer::kRowHeight);
    }
    EXPECT_FLOAT_EQ(row(4)->getPositionX(), row(0)->getPositionX()) << "the fifth sits in the left column";
    EXPECT_GT(row(1)->getPositionX(), row(0)->getPositionX() + 300.0f);
    EXPECT_EQ(row(5), nullptr);
    EXPECT_FALSE(seek("CheckBox_hymc_01")->isVisible()) << "the template stays hidden";
    drawScene("HaoYouLayerTest.list.png");
}

TEST_F(HaoYouLayerTest, ActivityTextsChangeAtTheirHours)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "在线"}, {21599.0, "在线"}, {21600.0, "刚刚离开"}, {86399.0, "刚刚离开"}, {86400.0, "1天前来过"},
        {604799.0, "6天前来过"}, {604800.0, "一周以上"}, {-5.0, "在线"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HaoYouLayer::activityText(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(HaoYouLayerTest, TheSortKeepsEqualFriendsInReplyOrder)
{
    std::vector<HaoYouData> friends;
    // Friends 2 and 4 are equal in level and stars, and so are 1 and 5. Each pair must keep its
    // order, giving 3, 2, 4, 1, 5. A sort that is not stable could swap them from one reply to the
    // next.
    for (const auto& [id, level, stars] : {std::tuple{1, 5, 30}, {2, 9, 10}, {3, 9, 20}, {4, 9, 10}, {5, 5, 30}}) {
        HaoYouData f;
        f.userID = id;
        f.level = level;
        f.allstars = stars;
        friends.push_back(f);
    }
    HaoYouLayer::sortFriends(friends);
    std::vector<int> order;
    for (const HaoYouData& f : friends) {
        order.push_back(f.userID);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1, 5}));
}

TEST_F(HaoYouLayerTest, OddRepliesChangeNothingOrOnlyWhatTheyHold)
{
    // This first pop-up keeps its list request open during the whole loop. Each case opens another
    // one over it, and the first is answered only at the end.
    open();
    struct Case {
        const char* what;
        std::string reply;
        bool failed;
        size_t friends; // after the reply
        const char* prompt;
        bool unloaded; // the list area says it could not load
    };
    const char* const network = "网络错误，请重试";
    // Status 2 is neither a list nor a failure: it brings no prompt and no load notice. With a
    // wrong count the smaller number wins, so 9 counted with two entries gives two, and 3 counted
    // with five gives three. In the mixed array the 5 is skipped, while the entry whose level is a
    // text is still taken as a friend.
    const Case cases[] = {
        {"request failed", "", true, 0, network, true},
        {"not JSON", "<html>", false, 0, network, true},
        {"no status", R"({"result":[{"haoyou_list_count":0}]})", false, 0, network, true},
        {"status 2", R"({"result":[{"status":2}]})", false, 0, "", false},
        {"refused", R"({"result":[{"status":0,"message":"服务器维护中"}]})", false, 0, "服务器维护中", true},
        {"count beyond the entries", listReply({kFive[0], kFive[1]}, 9), false, 2, "", false},
        {"count below the entries", listReply(kFive, 3), false, 3, "", false},
        {"an entry not an object", R"({"result":[{"status":1,"haoyou_list_count":2,"haoyou_list":[5,)"
                                   R"({"userID":3,"name":"x","level":"high"}]}]})",
            false, 1, "", false},
        {"empty", listReply({}), false, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lets the previous case's prompt disappear first. The cases that expect no prompt would
        // otherwise read the old one.
        quiet();
        root->showHaoYou(nullptr);
        // The newest pop-up is the last child and its list request is the last one recorded. The
        // layer field still points to the first pop-up, so the checks in this loop go through
        // "again".
        HaoYouLayer* again = children<HaoYouLayer>().back();
        const size_t request = net.count() - 1;
        if (c.failed) {
            net.fail(request);
        } else {
            net.answer(request, c.reply);
        }
        EXPECT_EQ(again->getFriends().size(), c.friends);
        EXPECT_EQ(prompts(), c.prompt);
        EXPECT_EQ(LoadNotice::shownOn(dynamic_cast<Widget*>(find(again, "Image_hy_listbg"))), c.unloaded);
        if (c.unloaded) {
            EXPECT_FALSE(find(again, "Panel_yjyqhy")->isVisible()) << "not the empty list's invitation";
        }
        advance(0.0f); // the count's timer starts, then counts
        advance(1.0f / 60.0f);
        EXPECT_EQ(text(again, "AtlasLabel_hysxs01"), engine::formatString("%d:30", static_cast<int>(c.friends)));
        // Removes this case's pop-up, so the next case and the checks after the loop don't have it
        // lying over the first one.
        again->removeFromParent();
    }
    // Only an empty list that came shows the notice; a failed request leaves it hidden.
    EXPECT_FALSE(shown("Panel_yjyqhy"));
    net.answer(0, listReply({}));
    EXPECT_TRUE(shown("Panel_yjyqhy"));
    drawScene("HaoYouLayerTest.empty.png");
}

TEST_F(HaoYouLayerTest, DeleteModeTicksRowsAndRemovesTheTickedPlaces)
{
    openWith(kFive);
    tap("Button_schy");
    EXPECT_TRUE(layer->getDeleteMode());
    // In delete mode the add button takes over the removal and changes its picture from Image_53
    // to Image_53_0. The same button thus opens the add panel or sends the removal, depending on
    // the mode.
    EXPECT_FALSE(within(seek("Button_tjhy"), "Image_53")->isVisible());
    EXPECT_TRUE(within(seek("Button_tjhy"), "Image_53_0")->isVisible());
    EXPECT_EQ(within(row(0), "Image_xs01")->getPosition(), within(row(0), "Image_xswz")->getPosition());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(row(i)->isTouchEnabled());
        EXPECT_TRUE(within(row(i), "Image_xzhy")->isVisible());
    }
    tapWidget(row(3));
    tapWidget(row(0));
    EXPECT_TRUE(within(row(3), "Image_xzhy01")->isVisible());
    drawScene("HaoYouLayerTest.deleting.png");
    // A second tap takes the tick off again, so of the two rows touched only place 0 is still
    // selected.
    tapWidget(row(3));
    EXPECT_FALSE(within(row(3), "Image_xzhy01")->isVisible());
    EXPECT_TRUE(within(row(0), "Image_xzhy01")->isVisible());
    EXPECT_EQ(layer->getSelection(), std::vector<int>{0});

    // Leaving and entering again keeps the ticks.
    tap("Button_schy");
    EXPECT_FALSE(row(0)->isTouchEnabled());
    EXPECT_FALSE(within(row(0), "Image_xzhy")->isVisible());
    tap("Button_schy");
    EXPECT_TRUE(within(row(0), "Image_xzhy01")->isVisible());

    net.clear();
    tap("Button_tjhy");
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), HaoYouLayer::kRemovePath);
    // The places are sent, each followed by a comma, and the comma is URL-encoded: place 0 alone
    // gives "0,", written 0%2C. They are places in the sorted list as it is shown, not friend ids.
    EXPECT_EQ(net.body(0), "userID=7&str=0%2C");

    // A failed removal keeps the list, the mode and the ticks.
    net.fail(0);
    // The mode and the ticks are kept, so the same button can send the same removal again without
    // new choices. The next step of the test does that.
    EXPECT_EQ(prompts(), "连接超时，请检查网络");
    EXPECT_TRUE(layer->getDeleteMode());
    EXPECT_EQ(layer->getSelection(), std::vector<int>{0});
    EXPECT_EQ(layer->getFriends().size(), 5u);

    // The reply's rows replace the list; the mode ends with nothing ticked.
    tap("Button_tjhy");
    // This reply spells the key "userid", where the list reply has "userID"; both must be read.
    // The second friend comes without level, stars or login time and still gets a row.
    net.answer(1, R"({"result":[{"status":1,"haoyou_list_count":2,"haoyou_list":[)"
                  R"({"userid":12,"name":"阿福","level":9,"allstars":10,"vip_level":2,"logintime":30},)"
                  R"({"userid":11,"name":"小满"}]}]})");
    EXPECT_FALSE(layer->getDeleteMode());
    EXPECT_TRUE(layer->getSelection().empty());
    ASSERT_EQ(layer->getFriends().size(), 2u);
    EXPECT_EQ(layer->getFriends()[0].userID, 12);
    EXPECT_EQ(label(row(1), "Label_wjmz"), "小满");
    EXPECT_FALSE(row(0)->isTouchEnabled());
    EXPECT_FALSE(within(row(0), "Image_xzhy")->isVisible());
    EXPECT_EQ(row(2), nullptr);
    EXPECT_TRUE(within(seek("Button_tjhy"), "Image_53")->isVisible());

    // An empty selection sends an empty "str".
    tap("Button_schy");
    tap("Button_tjhy");
    // Number 2 is the third request since the record was cleared, after the failed removal and the
    // one that worked. With nothing ticked the request is still sent.
    EXPECT_EQ(net.body(2), "userID=7&str=");
}

TEST_F(HaoYouLayerTest, SearchTakesDigitsFindsAPlayerAndSendsARequest)
{
    openWith(kFive);
    tap("Button_tjhy");
    EXPECT_TRUE(shown("Image_tzhy01"));
    EXPECT_FALSE(shown("Image_wdhy01"));
    EXPECT_FALSE(layer->getDirect());
    EXPECT_TRUE(shown("Panel_hyczzh01"));
    EXPECT_FALSE(shown("ScrollView_hyczfj01"));
    // Until a search, the player's own game id stands where the found card will.
    EXPECT_TRUE(shown("Image_wdyxh_card"));
    EXPECT_EQ(label(layer->getLayoutRoot(), "Label_wdyxh_2"), "7");

    tap("Image_shuruID");
    // Only the digits get through, also when the text comes in pieces: "4a2&" leaves 42, and "x9"
    // adds the 9.
    type("4a2&");
    type("x9");
    EXPECT_EQ(field()->getStringValue(), "429");
    net.clear();
    tap("Button_shanchu");
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), HaoYouLayer::kSearchPath);
    EXPECT_EQ(net.body(0), "userID=7&haoyou_id=429");
    // Sending the search empties the field, which is why the later searches in this test go out
    // without an id unless something is typed again.
    EXPECT_EQ(field()->getStringValue(), "");
    net.answer(0, R"({"result":[{"status":1,"userData":{"userID":429,"name":"火锅达人","touxiang":8,"level":23}}]})");
    EXPECT_TRUE(shown("CheckBox_tjhyzh04"));
    EXPECT_FALSE(shown("CheckBox_tjhyzh05"));
    EXPECT_FALSE(shown("Image_wdyxh_card"));
    EXPECT_EQ(layer->getSearchedID(), 429);
    EXPECT_EQ(label(seek("CheckBox_tjhyzh04"), "Label_wjmz"), "火锅达人");
    EXPECT_EQ(label(seek("CheckBox_tjhyzh04"), "Label_wjgs"), "第23关");
    EXPECT_TRUE(within(seek("CheckBox_tjhyzh04"), "Image_tj01")->isVisible());
    drawScene("HaoYouLayerTest.found.png");

    tap("CheckBox_tjhyzh04");
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(net.path(1), HaoYouLayer::kAddPath);
    EXPECT_EQ(net.body(1), "userID=7&new_contact_userID=429");
    // The card is switched off and marked as sent at the tap, before the reply. A second tap
    // therefore can't send the same request while the first one is open.
    EXPECT_FALSE(seek("CheckBox_tjhyzh04")->isTouchEnabled());
    EXPECT_FALSE(within(seek("CheckBox_tjhyzh04"), "Image_tj01")->isVisible());
    EXPECT_TRUE(within(seek("CheckBox_tjhyzh04"), "Image_yfs")->isVisible());
    net.answer(1, R"({"result":[{"status":0,"message":"你们已经是好友了"}]})");
    EXPECT_EQ(prompts(), "你们已经是好友了");
    EXPECT_EQ(layer->getFriends().size(), 5u) << "a request changes no list";

    // A name too long for the card is cut.
    tap("Button_shanchu");
    // Ten characters are cut to seven and an ellipsis. The card was switched off by the earlier
    // request, and a new find must bring its add mark back.
    net.answer(2, R"({"result":[{"status":1,"userData":{"userID":430,"name":"一二三四五六七八九十","touxiang":99,"level":2}}]})");
    EXPECT_EQ(label(seek("CheckBox_tjhyzh04"), "Label_wjmz"), "一二三四五六七…");
    EXPECT_TRUE(within(seek("CheckBox_tjhyzh04"), "Image_tj01")->isVisible()) << "a new find can be asked again";

    // Not found; an empty field is sent as it is.
    tap("Button_shanchu");
    EXPECT_EQ(net.body(3), "userID=7&haoyou_id=");
    net.answer(3, R"({"result":[{"status":0,"message":"没有找到"}]})");
    EXPECT_FALSE(shown("CheckBox_tjhyzh04"));
    EXPECT_TRUE(shown("CheckBox_tjhyzh05"));
    // Nothing found hides the card but leaves the last id in place. The stored id alone therefore
    // doesn't say that a card is being shown.
    EXPECT_EQ(layer->getSearchedID(), 430) << "kept until the next find";

    // Opened from the list, the panel's close goes back to the list.
    tap("Button_guanbi_1");
    EXPECT_TRUE(shown("Image_wdhy01"));
    EXPECT_FALSE(shown("Image_tzhy01"));
    EXPECT_EQ(only<HaoYouLayer>(), layer);
}

TEST_F(HaoYouLayerTest, AFullListSendsNoRequest)
{
    // The limit without a VIP bonus is 30, so the two sizes lie on either side of it: 30 friends
    // block the request and 29 still allow it.
    for (const size_t size : {30u, 29u}) {
        SCOPED_TRACE(size);
        std::vector<Friend> friends;
        for (size_t i = 0; i < size; ++i) {
            friends.push_back({static_cast<int>(100 + i), "厨友", 4, 3, 0, 10.0, 1});
        }
        quiet();
        openWith(friends);
        EXPECT_EQ(text(layer, "AtlasLabel_hysxs01"), engine::formatString("%d:30", static_cast<int>(size)));
        tap("Button_tjhy");
        tap("Button_shanchu");
        net.answer(1, R"({"result":[{"status":1,"userData":{"userID":55,"name":"n","touxiang":1,"level":1}}]})");
        tap("CheckBox_tjhyzh04");
        if (size == 30) {
            // Only the list and the search were sent. The refusal comes from the pop-up itself, so
            // the card stays enabled and isn't marked as sent.
            EXPECT_EQ(net.count(), 2u);
            EXPECT_EQ(prompts(), "好友数量已达上限");
            EXPECT_TRUE(seek("CheckBox_tjhyzh04")->isTouchEnabled());
        } else {
            ASSERT_EQ(net.count(), 3u);
            EXPECT_EQ(net.body(2), "userID=7&new_contact_userID=55");
        }
        // The next round opens a new pop-up, so this one is removed, and the wait lets the limit
        // prompt go.
        layer->removeFromParent();
        advance(2.5f);
    }
}

TEST_F(HaoYouLayerTest, NearbyPlayersFillSevenSlotsAndTakeRequests)
{
    openWith(kFive);
    tap("Button_tjhy");
    Widget* nearbyTab = seek("CheckBox_hyczfj_1");
    const engine::Vec2 home = nearbyTab->getPosition();
    tapWidget(nearbyTab);
    // The chosen tab moves to the place of CheckBox_hyczfj, and its first position is kept to
    // check that it goes back when the other tab is chosen.
    EXPECT_EQ(nearbyTab->getPosition(), seek("CheckBox_hyczfj")->getPosition());
    EXPECT_TRUE(dynamic_cast<engine::ui::CheckBox*>(nearbyTab)->getSelectedState());
    EXPECT_FALSE(dynamic_cast<engine::ui::CheckBox*>(seek("CheckBox_hyczzh"))->getSelectedState());
    EXPECT_FALSE(shown("Panel_hyczzh01"));
    EXPECT_TRUE(shown("ScrollView_hyczfj01"));
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(net.path(1), HaoYouLayer::kNearbyPath);
    EXPECT_EQ(net.body(1), "userID=7");

    const auto slotsShown = [this] {
        std::vector<int> slots;
        for (int slot = 1; slot <= 7; ++slot) {
            if (shown("CheckBox_tjhyz_0" + std::to_string(slot))) {
                slots.push_back(slot);
            }
        }
        return slots;
    };
    // Nine players come for seven slots, so the last two are left out. Slots count from 1 and
    // players from 0: slot 3 holds player 2, which is id 202 at level 12.
    net.answer(1, nearbyReply(9));
    EXPECT_EQ(slotsShown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(label(seek("CheckBox_tjhyz_03"), "Label_wjmz"), "邻居2");
    EXPECT_EQ(label(seek("CheckBox_tjhyz_03"), "Label_wjgs"), "第12关");
    drawScene("HaoYouLayerTest.nearby.png");

    tap("CheckBox_tjhyz_03");
    ASSERT_EQ(net.count(), 3u);
    EXPECT_EQ(net.body(2), "userID=7&new_contact_userID=202");
    EXPECT_TRUE(within(seek("CheckBox_tjhyz_03"), "Image_yfs")->isVisible());
    EXPECT_FALSE(seek("CheckBox_tjhyz_03")->isTouchEnabled());
    net.answer(2, R"({"result":[{"status":1,"message":""}]})");
    EXPECT_TRUE(within(seek("CheckBox_tjhyz_03"), "Image_yfs")->isVisible()) << "the sent mark stays";

    // Refresh: a reply counting 5 with two players shows two, with their add marks back.
    tap("Button_tjhyz_08");
    // The count says 5 but there are two entries, so two slots are filled and the other five, in
    // use before, are hidden again.
    net.answer(3, nearbyReply(2, 5));
    EXPECT_EQ(slotsShown(), (std::vector<int>{1, 2}));
    tap("Button_tjhyz_08");
    // A refused refresh keeps the players from the last good reply instead of emptying the slots.
    net.answer(4, R"({"result":[{"status":0,"message":"x"}]})");
    EXPECT_EQ(slotsShown(), (std::vector<int>{1, 2})) << "another status keeps the slots";

    tap("CheckBox_hyczzh");
    EXPECT_EQ(nearbyTab->getPosition(), home);
    EXPECT_TRUE(shown("Panel_hyczzh01"));
    EXPECT_FALSE(shown("ScrollView_hyczfj01"));
}

TEST_F(HaoYouLayerTest, FromTheMailBoxTheAddPanelsCloseClosesThePopUp)
{
    net.clear();
    HaoYouLayer* opened = root->showHaoYou(nullptr);
    ASSERT_NE(opened, nullptr);
    // The argument marks the panel as opened directly, as the mail box's invite does. It is set
    // before the pop-in has run, so the list panel isn't the one that appears.
    opened->showAddPanel(true);
    layer = opened;
    advance(0.0f);
    advance(0.3f);
    EXPECT_TRUE(shown("Image_tzhy01"));
    EXPECT_FALSE(shown("Image_wdhy01"));
    // Grown to the size its layout draws it at (under the menu's top bar).
    EXPECT_FLOAT_EQ(seek("Image_tzhy01")->getScale(), 0.9f);
    drawScene("HaoYouLayerTest.direct.png");
    // Another reply (the nearby list, say) hid the waiting overlay before the list came.
    root->hideDengDai();
    tap("Button_guanbi_1");
    advance(0.3f);
    advance(0.0f);
    EXPECT_TRUE(children<HaoYouLayer>().empty());
    // The list's reply comes after the pop-up went: dropped.
    net.answer(0, listReply(kFive));
    EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
}

TEST_F(HaoYouLayerTest, TheCloseButtonPopsTheListOut)
{
    openWith(kFive);
    tap("Button_guanbi");
    // The button disappears at once, while the pop-up stays until its pop-out ends. After the 0.3
    // s one more step without time is run before it is expected to be gone.
    EXPECT_FALSE(shown("Button_guanbi"));
    EXPECT_EQ(only<HaoYouLayer>(), layer);
    advance(0.3f);
    advance(0.0f);
    EXPECT_TRUE(children<HaoYouLayer>().empty());
}

} // namespace
