/*
 * Drives the treasure chest screen through taps on its real buttons and answers its server
 * requests by hand, then compares what the player holds with what was booked. The fixture brings a
 * level 10 player to the menu with both free draws still in the future, so a draw goes out as a
 * paid one unless a test moves a clock. A typical test opens the screen, sets the diamonds, calls
 * draw() with a text built by reply(), plays time forward until the prizes are out and collects
 * them. Prizes and price are expected to arrive with the reply, while the collect button changes
 * nothing the player holds. Time stands still between calls, so a step that depends on an
 * animation or a per-frame refresh needs advance() or play() before it is checked.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/screens/home/BaoXiang.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideManage.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "engine/text/LabelProtocol.h"
#include "game/core/GameTools.h"
#include "game/core/PlayerBatch.h"
#include "game/core/PromptBubble.h"
#include "game/player/UserData.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/render/game/root/RootLayerTest.h"
#include "tests/support/RefusingStore.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDay = 86400;

// Rows of the game's own tables the draws below use.
constexpr int kCoins500 = 24;     // prize.xml: type 209, amount 500
constexpr int kShicai3x4 = 1;     // prize.xml: ingredient 3, amount 4
constexpr int kShicai4x5 = 2;     // prize.xml: ingredient 4, amount 5
constexpr int kPlainWeek = 3;     // prize_zs.xml: decoration 2003, 7 days, quality 3
constexpr int kRareWeek = 4;      // prize_zs.xml: decoration 2004, 7 days, quality 4
constexpr int kPlainTv = 11;      // prize_zs.xml: decoration 2011, 7 days, quality 3

// The chest screen over the main menu of a player at level 10, reached with real taps.
class BaoXiangTest : public RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the code below would go on with a scene that may not have been built.
        if (HasFatalFailure()) {
            return;
        }
        player = UserData::getInstance();
        player->setGuankaTh(10);
        player->serverTime = now;
        player->sccjcs = 5;
        // Both times lie ahead of serverTime, so neither chest is free at the start and the
        // buttons send the paid requests 3, 4 and 5. A test that wants a free draw sets the time
        // back to now.
        player->sccjtime = now + 600;
        player->zscjtime = now + 3600;
        loadToMenu();
    }

    // Runs in single frames rather than one long step, so timers and actions follow each other as
    // in the game. The added half rounds to the nearest frame before the cast cuts: 0.75 seconds
    // gives 45.5 and so 45 frames.
    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Adds the difference to the present amount, which may be negative: from 50 to 8 it adds -42.
    // The amount is exact whatever earlier draws left.
    void setDiamonds(int n) { player->addZuanshi(n - player->getZuanshi()); }

    // False both for a widget that does not exist and for one hidden by itself or a parent, so a
    // mistyped name makes an EXPECT_FALSE pass.
    bool shown(const std::string& name) const { return shownWidget(root, name) != nullptr; }
    // A finger on the centre of the visible widget of that name.
    void tap(const std::string& name)
    {
        // This overload hides the base class's tap at a point. The assertion below leaves only
        // this helper, so a test goes on after a missing button and its later checks fail too.
        Widget* widget = shownWidget(root, name);
        ASSERT_NE(widget, nullptr) << name << " is not on screen";
        tapWidget(widget);
    }
    // Looks the screen up anew at each call, so the result is null once the screen has been
    // closed. A pointer kept from openChest() does not tell that.
    BaoXiang* chest() const { return dynamic_cast<BaoXiang*>(root->getChildByName(BaoXiang::kLayerName)); }
    BaoXiang* openChest()
    {
        // Null comes back when the menu refuses to open the screen, so callers check the result
        // before they use it.
        tap("Button_cdbx01");
        advance(0.0f);
        return chest();
    }
    // only() gives null for two pop-ups as well as for none, so a non-null result also proves that
    // there is exactly one.
    ShouChongLiBaoLayer* shortage() const { return only<ShouChongLiBaoLayer>(); }

    // What the server books with a draw of these rows (the rows above; others book nothing).
    static std::string booking(int caozuo, const std::vector<int>& ids)
    {
        // The free draws 1 and 2 fall through to a price of 0.
        const int price = caozuo == 3 ? 16 : caozuo == 4 ? 68 : caozuo == 5 ? 650 : 0;
        int coins = 0;
        std::map<std::string, std::map<std::string, int>> goods;
        for (int id : ids) {
            // Kinds 1 and 3 draw ingredients, the others decorations. The same row number means
            // different prizes in the two tables, so the kind decides how an id is read.
            if (caozuo == 1 || caozuo == 3) {
                coins += id == kCoins500 ? 500 : 0;
                // The index operator creates the entry even when nothing is added, so a booking
                // can carry an amount of 0 for a prize that was not drawn.
                goods["cailiao"]["3"] += id == kShicai3x4 ? 4 : 0;
                goods["cailiao"]["4"] += id == kShicai4x5 ? 5 : 0;
            } else {
                // Decorations are booked under their id less 2001, so 2003 goes under "2" and 2011
                // under "10". Amounts are seconds and add up over repeated rows: ten plain weeks
                // book 70 days.
                goods["zhuangshi"]["2"] += id == kPlainWeek ? 7 * kDay : 0;
                goods["zhuangshi"]["3"] += id == kRareWeek ? 7 * kDay : 0;
                goods["zhuangshi"]["10"] += id == kPlainTv ? 7 * kDay : 0;
            }
        }
        // The price is booked as a negative change. Kind 3 with the rows 1, 24 and 2 gives zuanshi
        // -16, jinbi 500 and, under cailiao, 4 of "3" and 5 of "4".
        std::string text = "{\"gamedata\":{\"zuanshi\":" + std::to_string(-price) + ",\"jinbi\":" + std::to_string(coins) + "}";
        for (const auto& [group, members] : goods) {
            text += ",\"" + group + "\":{";
            bool first = true;
            for (const auto& [member, amount] : members) {
                text += (first ? "\"" : ",\"") + member + "\":" + std::to_string(amount);
                first = false;
            }
            text += "}";
        }
        return text + "}";
    }
    // A draw reply as the server writes it; a draw that opens books its price and prizes
    // (booked "" books nothing, "auto" what the rows give).
    std::string reply(int caozuo, int status, const std::vector<int>& ids, const std::string& message = "",
        int lengthID = -1, const std::string& booked = "auto") const
    {
        // A refused draw books an empty object by default. An empty string is a different case:
        // the booked field is then left out of the reply altogether.
        const std::string books = booked == "auto" ? (status == 1 ? booking(caozuo, ids) : "{}") : booked;
        std::string list;
        for (int id : ids) {
            list += (list.empty() ? "" : ",") + std::to_string(id);
        }
        // The counts and times differ from those in SetUp, so a test can see that they were taken
        // over. Both next free times lie ahead of the reply's own time, so the draw after an
        // accepted one is a paid one again. lengthID can be set apart from the list's real length,
        // to send a count that does not match the ids.
        return "{\"result\":[{\"message\":\"" + message + "\",\"time\":" + std::to_string(now + 5) +
               ",\"status\":" + std::to_string(status) + ",\"caozuo\":" + std::to_string(caozuo) +
               ",\"sccjcs\":4,\"sccjtime\":" + std::to_string(now + 605) + ",\"zscjtime\":" +
               std::to_string(now + 86405) + ",\"zscjcs\":" + std::to_string(static_cast<int>(ids.size())) +
               ",\"lengthID\":" + std::to_string(lengthID < 0 ? static_cast<int>(ids.size()) : lengthID) +
               ",\"prizeID_table\":[" + list + "]" + (books.empty() ? "" : ",\"booked\":" + books) + "}]}";
    }
    // Taps the button, checks the one request it sent and answers it.
    void draw(const std::string& button, int caozuo, const std::string& answer)
    {
        // The count before the tap is also the index of the request the tap is about to add, which
        // is why it serves for the path, the body and the answer.
        const size_t before = net.count();
        tap(button);
        ASSERT_EQ(net.count(), before + 1) << button;
        EXPECT_EQ(net.path(before), BaoXiang::kDrawPath);
        EXPECT_NE(net.body(before).find("caozuo=" + std::to_string(caozuo)), std::string::npos) << net.body(before);
        net.answer(before, answer);
        // The zero step lets what the reply opened start its clocks before the test plays time on.
        advance(0.0f);
    }
    // Taps the presentations away as they come, until the ten-draw's buttons show.
    int revealAll()
    {
        int presentations = 0;
        // The limit of 1800 frames, 30 seconds, keeps a reveal that never ends from hanging the
        // run. The loop waits for the ten-draw's collect button, so it suits no other draw.
        for (int frame = 0; frame < 60 * 30 && !shown("Button_sllingqu"); ++frame) {
            advance(kFrame);
            // A presentation ignores taps until its spin has ended, so the tap waits for the ready
            // flag. The count returned is that of the rare cards that stopped the reveal.
            if (chest()->isZhanshiReady()) {
                tap("Panel_xyprize");
                ++presentations;
            }
        }
        return presentations;
    }
    int secs(int decoration) { return player->getZhuangshi(decoration).secs; }
    int stock(int ingredient) { return player->getCailiaoList().at(static_cast<size_t>(ingredient)).num; }
    // What a draw may change, as the player holds it and as the store does.
    std::vector<int> holdings()
    {
        // Memory and store are listed together, so comparing two of these vectors catches a change
        // made in one and not in the other.
        const hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
        std::vector<int> values = {player->zuanshi, player->getJinbi(), stock(3), stock(4), secs(2003), secs(2004),
            secs(2011)};
        for (const char* key : {"zuanshi", "jinbi", "shicai3", "shicai4", "zhuangshi3", "hqzssj3", "zhuangshi11"}) {
            // The default of -1 keeps a key that was never written apart from one stored as 0.
            values.push_back(store->integerForKey(key, -1));
        }
        return values;
    }
    // The text of the newest prompt bubble on the root layer.
    std::string prompted() const
    {
        std::string shownText;
        for (engine::Node* bubble : root->getChildren()) {
            // The loop runs on to the end and each later bubble overwrites the text, so the last
            // one in child order wins. With no bubble the result is empty.
            if (bubble->getTag() != PromptBubble::kTag || dynamic_cast<PromptBubble*>(bubble) == nullptr) {
                continue;
            }
            for (engine::Node* part : bubble->getChildren()) {
                if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(part)) {
                    shownText = label->getString();
                }
            }
        }
        return shownText;
    }

    UserData* player = nullptr;
};

TEST_F(BaoXiangTest, TheMenuOpensItFromLevelTenAndCloseGoesBackStepByStep)
{
    // The menu was loaded at level 10 and the level is lowered only now, so the refusal has to
    // come from a check made at the tap.
    player->setGuankaTh(9);
    tap("Button_cdbx01");
    advance(0.0f);
    EXPECT_EQ(chest(), nullptr) << "the chests open at level 10";
    player->setGuankaTh(10);
    BaoXiang* screen = openChest();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getLocalZOrder(), 5);
    EXPECT_TRUE(shown("Button_bxc01"));
    EXPECT_FALSE(shown("Panel_bxc02"));
    EXPECT_FALSE(shown("Panel_zedang0"));
    EXPECT_FALSE(shown("Image_cangku"));
    // The menu's button still counts as shown beneath the chest screen, so it can be pressed a
    // second time here.
    tap("Button_cdbx01");
    advance(0.0f);
    EXPECT_EQ(children<BaoXiang>().size(), 1u) << "one chest screen at a time";
    play(0.5f);
    drawScene("BaoXiangTest.chests.png");

    tap("Button_bxc02");
    EXPECT_TRUE(shown("Panel_bxc02"));
    EXPECT_TRUE(shown("Button_kaishici"));
    drawScene("BaoXiangTest.decorations.png");
    tap("Button_guanbi");
    EXPECT_FALSE(shown("Panel_bxc02"));
    // A frame passes before the check, so that a screen removed with a delay would be noticed as
    // well.
    advance(kFrame);
    EXPECT_EQ(chest(), screen) << "the first close only leaves the decoration panel";
    tap("Button_guanbi");
    advance(kFrame);
    EXPECT_EQ(chest(), nullptr);
}

// The rows try both sides of the limits: a time equal to the server's is already free, one second
// more is not, and 3600 seconds adds the hours to the text. The first row shows that a count of 0
// wins over a time that has passed.
TEST_F(BaoXiangTest, TheFreeDrawTextsFollowTheServerClock)
{
    BaoXiang* screen = openChest();
    ASSERT_NE(screen, nullptr);
    struct Case {
        int sccjcs;
        int sccjtime;
        const char* shicai;
        bool scFree;
        int zscjtime;
        const char* zhuangshi;
        bool zsFree;
    };
    const Case cases[] = {
        {0, now - 10, "今日免费次数已用完", false, now, "今日可免费开启1次", true},
        {3, now, "今日可免费开启3次", true, now + 1, "00:01后免费", false},
        {2, now + 3599, "59:59后免费", false, now + 3600, "1:00:00后免费", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shicai);
        player->sccjcs = c.sccjcs;
        player->sccjtime = c.sccjtime;
        player->zscjtime = c.zscjtime;
        // The screen refreshes its texts and free flags as frames pass, so new player values are
        // not seen until one has run.
        advance(kFrame);
        EXPECT_EQ(text(screen, "Label_bxcw01"), c.shicai);
        EXPECT_EQ(screen->isScMianfei(), c.scFree);
        // One marker serves both chests: the first row lights it through the decorations, the
        // second through the ingredients, and the third leaves it dark.
        EXPECT_EQ(shown("Image_bxmf01"), c.scFree || c.zsFree);
        EXPECT_EQ(text(screen, "Label_bxcw02"), c.zhuangshi);
        EXPECT_EQ(screen->isZsMianfei(), c.zsFree);
    }
    tap("Button_bxc02");
    // The expected numbers follow 9 - count % 10: 20 leaves 9 and 25 leaves 4, while 19 leaves 0
    // and shows the other picture instead of a number. A count of -1 gives 10, as the remainder
    // keeps its sign.
    for (const auto& [count, sure, left] : std::vector<std::tuple<int, bool, const char*>>{
             {19, true, ""}, {20, false, "9"}, {25, false, "4"}, {-1, false, "10"}}) {
        SCOPED_TRACE(count);
        player->zscjcs = count;
        advance(kFrame);
        EXPECT_EQ(shown("Image_zsw01_0"), sure);
        EXPECT_EQ(shown("Image_zsw01"), !sure);
        if (!sure) {
            EXPECT_EQ(text(screen, "AtlasLabel_zkcs01"), left);
        }
    }
    setDiamonds(321);
    advance(kFrame);
    EXPECT_EQ(text(screen, "AtlasLabel_wjzssz01"), "321");
}

// Each button is tried with one diamond too few and then with the exact price, for example 15 and
// 16, so a wrong comparison fails on one side or the other.
TEST_F(BaoXiangTest, ADrawShortOfDiamondsOpensTheShortagePopUpAndSendsNothing)
{
    ASSERT_NE(openChest(), nullptr);
    struct Case {
        const char* button;
        int price;
        int caozuo;
    };
    for (const Case& c : {Case{"Button_bxc01", 16, 3}, Case{"Button_kaiyici", 68, 4}, Case{"Button_kaishici", 650, 5}}) {
        SCOPED_TRACE(c.button);
        // Only the ingredient button lies on the first page. The other two are in the panel this
        // tap opens.
        if (std::string(c.button) != "Button_bxc01") {
            tap("Button_bxc02");
        }
        setDiamonds(c.price - 1);
        const size_t sent = net.count();
        tap(c.button);
        EXPECT_EQ(net.count(), sent);
        ASSERT_NE(shortage(), nullptr);
        EXPECT_EQ(shortage()->getType(), ShouChongLiBaoLayer::kDiamonds);
        Widget* notice = engine::ui::WidgetSeek::findByName(shortage()->getLayoutRoot(), "Image_zsbz");
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible()) << "the shortage look, not the gift";
        // The pop-up has to go before the second tap, and the later check that none is open relies
        // on it too.
        shortage()->removeFromParent();

        setDiamonds(c.price);
        tap(c.button);
        ASSERT_EQ(net.count(), sent + 1);
        EXPECT_EQ(net.body(sent), "userID=" + std::to_string(player->getUserID()) + "&caozuo=" +
                                      std::to_string(c.caozuo));
        EXPECT_EQ(player->getZuanshi(), c.price) << "nothing is charged before the reply";
        EXPECT_EQ(shortage(), nullptr);
        // This request is left unanswered, so the waiting state is ended by hand before the next
        // case taps its button.
        root->hideDengDai();
    }
}

// The store refusing any one write of a paid draw (its price or one of its prizes): the
// player keeps the diamonds, gets no prize, sees no chest open and is told the progress is
// not saved; the same draw goes through whole once the store takes it.
TEST_F(BaoXiangTest, APaidDrawTheStoreDropsCostsNothingAndGivesNothing)
{
    ASSERT_NE(openChest(), nullptr);
    // A ten-draw brings eleven prizes. Three different decorations are mixed in, so that several
    // separate prize writes can be refused.
    std::vector<int> ten(11, kPlainWeek);
    ten[4] = kRareWeek;
    ten[10] = kPlainTv;
    struct Case {
        const char* button;
        int caozuo;
        std::vector<int> ids;
        int price;
        const char* panel;
        const char* collect;
    };
    const Case cases[] = {
        {"Button_bxc01", 3, {kShicai3x4, kCoins500, kShicai4x5}, 16, "Panel_zedang0", "Button_sclingqu"},
        {"Button_kaiyici", 4, {kPlainWeek}, 68, "Panel_zedang1", "Button_dclingqu"},
        {"Button_kaishici", 5, ten, 650, "Panel_zedang2", "Button_sllingqu"},
    };
    const std::string notice = GameTools::word(PlayerBatch::kNoticeWord);
    EXPECT_EQ(notice, "存档文件不能写入，本次进度不保存");
    for (const Case& c : cases) {
        if (std::string(c.button) == "Button_kaiyici") {
            tap("Button_bxc02");
        }
        // Each write of the draw refused in turn (the price, each prize, the base), until
        // one past the last: that draw goes through.
        int refused = 0;
        // The number of writes is not fixed here: the loop goes on until nth lies past the last
        // one and the draw succeeds. The limit of 64 only ends a run in which no draw ever
        // succeeds.
        for (int nth = 1; nth <= 64; ++nth) {
            SCOPED_TRACE(std::string(c.button) + ", write " + std::to_string(nth) + " refused");
            // Refilled on every pass, and before the snapshot is taken. The 7 extra diamonds are
            // what must remain after the one draw that goes through, for example 23 - 16.
            setDiamonds(c.price + 7);
            const std::vector<int> before = holdings();
            {
                // The block limits the refusal to this one draw. The refills and snapshots of the
                // other passes need a store that takes writes.
                testsupport::RefusingStore refusing(nth);
                ASSERT_TRUE(refusing.ready());
                draw(c.button, c.caozuo, reply(c.caozuo, 1, c.ids));
            }
            if (shown(c.panel)) {
                break; // past the draw's last write: stored whole
            }
            ++refused;
            EXPECT_EQ(holdings(), before);
            EXPECT_FALSE(shown(c.panel));
            EXPECT_EQ(prompted(), notice);
            root->hideDengDai();
            // The zero step starts the clocks of what this pass created, and the next one lets 1.1
            // seconds go by before the draw is tried again.
            advance(0.0f);
            advance(1.1f);
        }
        EXPECT_GE(refused, 3) << c.button << ": the price, a prize and the base";
        // The draw that went through is collected.
        if (!shown(c.panel)) {
            setDiamonds(c.price + 7);
            draw(c.button, c.caozuo, reply(c.caozuo, 1, c.ids));
        }
        EXPECT_EQ(player->getZuanshi(), 7) << c.button << " stored whole";
        EXPECT_TRUE(shown(c.panel)) << c.button;
        const std::vector<int> granted = holdings();
        // The same wait as in revealAll(), but for the collect button of the draw at hand, as the
        // three draws have different ones.
        for (int frame = 0; frame < 60 * 30 && !shown(c.collect); ++frame) {
            advance(kFrame);
            if (chest()->isZhanshiReady()) {
                tap("Panel_xyprize");
            }
        }
        tap(c.collect);
        play(2.0f);
        EXPECT_FALSE(shown(c.panel));
        EXPECT_EQ(holdings(), granted) << "the collect only shows what the draw stored";
        root->hideDengDai();
    }
}

// A double the store refuses at any of its writes takes no diamond and gives no second
// share; its buttons stay, and the plain collect still ends the draw.
TEST_F(BaoXiangTest, ADoubleTheStoreDropsCostsNothingAndTheCollectStays)
{
    ASSERT_NE(openChest(), nullptr);
    // 16 pays for the draw and the remaining 8 are exactly the price of the double, so a refused
    // double is not mistaken for one short of diamonds.
    setDiamonds(16 + 8);
    draw("Button_bxc01", 3, reply(3, 1, {kShicai3x4, kCoins500, kShicai4x5}));
    play(1.0f);
    ASSERT_TRUE(shown("Button_scfanbei"));
    const std::vector<int> drawn = holdings();
    // The number of passes is fixed here, and each must fail: a double with fewer than four writes
    // would go through on a late pass and break the comparison.
    for (int nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth) + " refused");
        {
            testsupport::RefusingStore refusing(nth);
            ASSERT_TRUE(refusing.ready());
            tap("Button_scfanbei");
        }
        EXPECT_EQ(holdings(), drawn);
        EXPECT_TRUE(shown("Button_scfanbei"));
        EXPECT_TRUE(shown("Button_sclingqu"));
        EXPECT_EQ(prompted(), GameTools::word(PlayerBatch::kNoticeWord));
        advance(0.0f);
        advance(1.1f);
    }
    tap("Button_sclingqu");
    EXPECT_EQ(holdings(), drawn);
    play(2.0f);
    EXPECT_FALSE(shown("Panel_zedang0"));
}

// Follows one free draw that is doubled and then one paid draw that is plainly collected, on the
// same screen, so leftovers of the first would show in the second.
TEST_F(BaoXiangTest, TheIngredientChestGrantsAsDrawnOrDoubledOnce)
{
    ASSERT_NE(openChest(), nullptr);
    // With draws left from SetUp, a time equal to the server's makes the chest free. The frame
    // after it lets the screen notice, so the tap sends 1 and not 3.
    player->sccjtime = now;
    advance(kFrame);
    const int coins = player->getJinbi();
    const int fours = stock(4);
    draw("Button_bxc01", 1, reply(1, 1, {kCoins500, kShicai4x5}, "免费开启食材宝箱成功"));
    EXPECT_TRUE(shown("Panel_zedang0"));
    EXPECT_EQ(player->getJinbi(), coins + 500) << "the prizes are the player's with the reply";
    EXPECT_EQ(stock(4), fours + 5);
    EXPECT_EQ(player->sccjcs, 4);
    EXPECT_EQ(player->sccjtime, now + 605);
    EXPECT_EQ(player->serverTime, now + 5);
    BaoXiang* screen = chest();
    ASSERT_EQ(screen->getPrizeCards().size(), 2u);
    // The tag is the slot's index from 0, so slots 4 and 5 carry the tags 3 and 4. The draw of
    // three further down takes the tags 0 to 2.
    EXPECT_EQ(screen->getPrizeCards().at(0)->getTag(), 3) << "two prizes take the slots 4 and 5";
    EXPECT_EQ(screen->getPrizeCards().at(1)->getTag(), 4);
    play(1.0f);
    EXPECT_TRUE(shown("Button_sclingqu"));
    EXPECT_EQ(screen->getScArmature()->getAnimation()->getCurrentMovementID(), "bx03");
    drawScene("BaoXiangTest.ingredients.png");

    tap("Button_guanbi");
    advance(kFrame);
    EXPECT_EQ(chest(), screen) << "the close button waits for the prizes";
    setDiamonds(8);
    tap("Button_scfanbei");
    EXPECT_EQ(player->getJinbi(), coins + 1000);
    EXPECT_EQ(stock(4), fours + 10);
    EXPECT_EQ(player->getZuanshi(), 0);
    EXPECT_FALSE(shown("Button_sclingqu"));
    // The hidden button cannot be tapped any more, so its handler is called directly. It is
    // fetched by its path because shownWidget() skips hidden widgets.
    chest()->menuCallBack(screen->getRootWidget()->getChildByName("Panel_zedang0")->getChildByName("Button_sclingqu"),
        Widget::TouchEventType::ENDED);
    EXPECT_EQ(player->getJinbi(), coins + 1000) << "collected once";
    play(2.0f);
    EXPECT_FALSE(shown("Panel_zedang0"));
    EXPECT_FALSE(shown("Button_ck011"));

    // A paid draw of three: the first three slots, the same armature, 16 charged.
    setDiamonds(20);
    editor::Armature* armature = screen->getScArmature();
    const int threes = stock(3);
    draw("Button_bxc01", 3, reply(3, 1, {kShicai3x4, kCoins500, kShicai4x5}));
    EXPECT_EQ(player->getZuanshi(), 4);
    // Three shares of 500 have come in by now: the free draw, its double and this draw.
    EXPECT_EQ(player->getJinbi(), coins + 1500) << "paid and granted together";
    EXPECT_EQ(stock(3), threes + 4);
    EXPECT_EQ(screen->getScArmature(), armature);
    ASSERT_EQ(screen->getPrizeCards().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screen->getPrizeCards().at(static_cast<size_t>(i))->getTag(), i);
    }
    play(1.0f);
    tap("Button_sclingqu");
    EXPECT_EQ(player->getJinbi(), coins + 1500) << "the collect only shows them";
    EXPECT_EQ(stock(3), threes + 4);
    play(1.0f);
    EXPECT_FALSE(shown("Panel_zedang0"));
}

// Goes through the ways a draw can come to nothing: a refusal, a failed request, a reply without
// the needed fields, a refused free draw, and a reply to a screen already closed. The diamonds
// must stay at 700 throughout.
TEST_F(BaoXiangTest, ARefusedOrFailedDrawChargesNothingAndOpensNothing)
{
    ASSERT_NE(openChest(), nullptr);
    tap("Button_bxc02");
    setDiamonds(700);
    draw("Button_kaishici", 5, reply(5, 0, {}, "服务器忙"));
    EXPECT_EQ(player->getZuanshi(), 700);
    EXPECT_FALSE(shown("Panel_zedang2"));

    tap("Button_kaishici");
    net.fail(net.count() - 1);
    EXPECT_EQ(player->getZuanshi(), 700);
    tap("Button_kaishici");
    net.answer(net.count() - 1, "{\"result\":[{\"message\":\"\"}]}");
    EXPECT_FALSE(shown("Panel_zedang2"));
    // A free draw the server refuses shows its words.
    player->zscjtime = now;
    advance(kFrame);
    draw("Button_kaiyici", 2, reply(2, 0, {}, "免费时间还没到"));
    EXPECT_FALSE(shown("Panel_zedang1"));

    // Closed before the reply came: the reply is dropped.
    const size_t sent = net.count();
    tap("Button_kaishici");
    ASSERT_EQ(net.count(), sent + 1);
    root->hideDengDai();
    // The first tap leaves the decoration panel and the second closes the screen, while the
    // request is still open.
    tap("Button_guanbi");
    tap("Button_guanbi");
    advance(kFrame);
    ASSERT_EQ(chest(), nullptr);
    // The late answer is a full success that books -650, so a reply still being handled would show
    // in the diamonds.
    net.answer(sent, reply(5, 1, std::vector<int>(11, kPlainWeek)));
    EXPECT_EQ(player->getZuanshi(), 700);
}

// The draw's reply stores exactly what the server booked, whatever the shown rows would
// give; a reply that books nothing stores nothing and opens nothing.
TEST_F(BaoXiangTest, ADrawStoresExactlyWhatTheServerBooked)
{
    ASSERT_NE(openChest(), nullptr);
    tap("Button_bxc02");
    setDiamonds(700);
    const int walls = secs(2003);
    const int tvs = secs(2011);
    const int threes = stock(3);
    // The shown rows and the booking differ on purpose: eleven weeks of decoration 2003 are shown,
    // but one day of 2011 and 2 of ingredient 3 are booked.
    draw("Button_kaishici", 5, reply(5, 1, std::vector<int>(11, kPlainWeek), "", -1,
        R"({"gamedata":{"zuanshi":-650},"zhuangshi":{"10":86400},"cailiao":{"3":2}})"));
    EXPECT_EQ(player->getZuanshi(), 50);
    EXPECT_EQ(secs(2003), walls) << "the rows shown are not granted";
    EXPECT_EQ(secs(2011), tvs + kDay);
    EXPECT_EQ(stock(3), threes + 2);
    EXPECT_EQ(player->getIntForKey("zhuangshi11", 0), tvs + kDay);
    EXPECT_TRUE(shown("Panel_zedang2"));
    revealAll();
    tap("Button_sllingqu");
    play(2.0f);
    EXPECT_EQ(secs(2003), walls);
    EXPECT_EQ(player->getZuanshi(), 50);

    setDiamonds(700);
    const std::vector<int> before = holdings();
    // The status says success and the ids are good, but the booked field is missing, which alone
    // must keep the draw from opening.
    draw("Button_kaishici", 5, reply(5, 1, std::vector<int>(11, kPlainWeek), "", -1, ""));
    EXPECT_EQ(holdings(), before);
    EXPECT_FALSE(shown("Panel_zedang2"));
}

TEST_F(BaoXiangTest, TheTenDrawRevealsElevenCardsStoppingAtEachRareOne)
{
    ASSERT_NE(openChest(), nullptr);
    tap("Button_bxc02");
    setDiamonds(700);
    std::vector<int> ids(11, kPlainWeek);
    // The rare rows sit at index 1 and 6, so the reveal should stop at the second and the seventh
    // card. The plain row at index 9 does not stop it, but can be told apart later by its name.
    ids[1] = kRareWeek;
    ids[6] = kRareWeek;
    ids[9] = kPlainTv;
    draw("Button_kaishici", 5, reply(5, 1, ids));
    BaoXiang* screen = chest();
    EXPECT_EQ(screen->getPrizeCount(), 11);
    EXPECT_EQ(screen->getPrizeIds()[10], kPlainWeek);
    EXPECT_EQ(player->getZuanshi(), 50);
    EXPECT_TRUE(shown("Panel_zedang2"));
    EXPECT_FALSE(shown("Button_sllingqu"));

    // The second card stops the reveal; a tap during the spin does nothing.
    for (int frame = 0; frame < 600 && !shown("Panel_xyprize"); ++frame) {
        advance(kFrame);
    }
    ASSERT_TRUE(shown("Panel_xyprize"));
    EXPECT_EQ(screen->getPrizeCards().size(), 2u);
    EXPECT_EQ(text(screen, "Label_name"), "宫廷金色墙");
    tap("Panel_xyprize");
    EXPECT_TRUE(shown("Panel_xyprize")) << "closing waits for the end of the spin";
    // The spin takes its time in two parts, with a picture between them. After 1.55 seconds in
    // all, the presentation must be ready to close.
    play(0.75f);
    drawScene("BaoXiangTest.presentation.png");
    play(0.8f);
    EXPECT_TRUE(screen->isZhanshiReady());
    tap("Panel_xyprize");
    EXPECT_FALSE(shown("Panel_xyprize"));
    EXPECT_EQ(revealAll(), 1) << "card 7 is the other rare one";
    EXPECT_EQ(screen->getPrizeCards().size(), 11u);
    for (Widget* card : screen->getPrizeCards()) {
        EXPECT_TRUE(card->isTouchEnabled()) << "the cards take taps once all are out";
    }
    // Gives the reveal's particles time to end and be removed before they are counted.
    play(2.5f);
    drawScene("BaoXiangTest.tendraw.png");

    // A card tapped shows its own presentation; the reveal's sparkles are gone by now.
    int sparkles = 0;
    for (engine::Node* child : shownWidget(root, "Panel_zedang2")->getChildren()) {
        sparkles += dynamic_cast<engine::ParticleSystem*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(sparkles, 0);
    tapWidget(screen->getPrizeCards().at(9));
    EXPECT_TRUE(shown("Panel_xyprize"));
    EXPECT_EQ(text(screen, "Label_name"), "液晶电视");
    play(1.6f);
    tap("Panel_xyprize");
    EXPECT_FALSE(shown("Panel_xyprize"));
    EXPECT_TRUE(shown("Button_sllingqu"));
}

// Repeated rows must add up rather than overwrite each other: ten weeks of one decoration are 70
// days, and a doubled draw makes it 140.
TEST_F(BaoXiangTest, TenWeeksAreGrantedWithTheDrawAndADoubleGrantsTheSecondShareAtOnce)
{
    ASSERT_NE(openChest(), nullptr);
    tap("Button_bxc02");
    std::vector<int> ids(11, kPlainWeek);
    ids[10] = kPlainTv;
    setDiamonds(650);
    const int walls = secs(2003);
    const int tvs = secs(2011);
    draw("Button_kaishici", 5, reply(5, 1, ids));
    EXPECT_EQ(secs(2003), walls + 10 * 7 * kDay) << "the same decoration won ten times gets all ten weeks";
    EXPECT_EQ(secs(2011), tvs + 7 * kDay);
    EXPECT_EQ(player->getIntForKey("zhuangshi3", 0), secs(2003));
    // All the rows are of quality 3, so no presentation stops the reveal.
    EXPECT_EQ(revealAll(), 0);
    tap("Button_sllingqu");
    EXPECT_EQ(secs(2003), walls + 10 * 7 * kDay) << "the collect only shows them";
    play(1.5f);
    EXPECT_FALSE(shown("Panel_zedang2"));

    // 500 is the price of doubling a ten-draw, so the draw and its double together leave exactly
    // 0.
    setDiamonds(650 + 500);
    const int before = secs(2003);
    draw("Button_kaishici", 5, reply(5, 1, ids));
    revealAll();
    tap("Button_slfanbei");
    EXPECT_EQ(player->getZuanshi(), 0);
    EXPECT_EQ(secs(2003), before + 10 * 14 * kDay) << "the second share with its price, at once";
    EXPECT_EQ(player->getIntForKey("zhuangshi3", 0), secs(2003));
    // find() also returns hidden widgets, so the handler can be called again after the button has
    // gone.
    chest()->menuCallBack(find(chest(), "Button_slfanbei"), Widget::TouchEventType::ENDED);
    play(2.0f);
    EXPECT_EQ(secs(2003), before + 10 * 14 * kDay);
    // 7 days come from the first draw, which was only collected, and 14 from the second, which was
    // doubled.
    EXPECT_EQ(secs(2011), tvs + 7 * kDay + 14 * kDay);
    EXPECT_EQ(player->getZuanshi(), 0) << "a second press changes nothing";
    play(2.0f);
    EXPECT_FALSE(shown("Panel_zedang2"));
}

// The first reply sends twelve ids and must be cut to eleven. The second claims eleven but sends
// three, so the count must follow the list.
TEST_F(BaoXiangTest, OutOfBoundsPrizeListsStayInBounds)
{
    ASSERT_NE(openChest(), nullptr);
    tap("Button_bxc02");
    setDiamonds(2000);
    draw("Button_kaishici", 5, reply(5, 1, std::vector<int>(12, kPlainWeek), "", 12));
    EXPECT_EQ(chest()->getPrizeCount(), 11);
    revealAll();
    EXPECT_EQ(chest()->getPrizeCards().size(), 11u);
    tap("Button_sllingqu");
    play(1.5f);

    // Three ids for eleven, an unknown row and a row of no decoration: only two cards,
    // and only what they show is given.
    const int walls = secs(2003);
    const int tvs = secs(2011);
    draw("Button_kaishici", 5, reply(5, 1, {kPlainWeek, 999, kPlainTv}, "", 11));
    EXPECT_EQ(chest()->getPrizeCount(), 3);
    revealAll();
    // Row 999 leads to no card, and the booking built for it holds nothing either, so cards and
    // grants agree.
    EXPECT_EQ(chest()->getPrizeCards().size(), 2u);
    tap("Button_sllingqu");
    EXPECT_EQ(secs(2003), walls + 7 * kDay);
    EXPECT_EQ(secs(2011), tvs + 7 * kDay);
}

TEST_F(BaoXiangTest, TheSingleDrawPresentsARareCardAndAdvancesTheGuide)
{
    BaoXiang* screen = openChest();
    ASSERT_NE(screen, nullptr);
    player->zscjtime = now;
    advance(kFrame);
    // The guide's road: it shows the panel and calls the handler itself.
    screen->menuCallBack(screen->getRootWidget()->getChildByName("Panel_bxc02"), Widget::TouchEventType::ENDED);
    tap("Button_bxc02");
    GuideManage* guide = GuideManage::getInstance();
    // The tutorial state is switched on by hand, just before the draw whose steps are counted.
    guide->setRunning(true);
    player->setIsYinDao(true);
    const int walls = secs(2004);
    draw("Button_kaiyici", 2, reply(2, 1, {kRareWeek}, "免费开启装饰宝箱成功"));
    EXPECT_TRUE(shown("Panel_zedang1"));
    EXPECT_FALSE(shown("Button_dclingqu"));
    for (int frame = 0; frame < 600 && !screen->isZhanshiReady(); ++frame) {
        advance(kFrame);
    }
    EXPECT_TRUE(shown("Image_93"));
    EXPECT_FALSE(shown("Button_dclingqu")) << "the buttons wait for the presentation";
    // Taken while the presentation is still open, so closing it accounts for the first step and
    // the collect for the second.
    const int step = guide->getSubStep();
    EXPECT_EQ(secs(2004), walls + 7 * kDay) << "granted with the draw";
    tap("Panel_xyprize");
    EXPECT_TRUE(shown("Button_dclingqu"));
    EXPECT_EQ(guide->getSubStep(), step + 1);
    // Both flags are set again, so the collect's step does not depend on what the first one left
    // behind.
    guide->setRunning(true);
    player->setIsYinDao(true);

    tap("Button_dclingqu");
    EXPECT_EQ(secs(2004), walls + 7 * kDay) << "the collect only shows it";
    EXPECT_TRUE(shown("Image_cangku"));
    play(1.0f);
    EXPECT_FALSE(shown("Panel_zedang1"));
    EXPECT_EQ(guide->getSubStep(), step + 2);

    // A paid single draw doubled: 68, then 50 for fourteen days.
    setDiamonds(68 + 49);
    const int before = secs(2003);
    draw("Button_kaiyici", 4, reply(4, 1, {kPlainWeek}));
    EXPECT_EQ(secs(2003), before + 7 * kDay);
    EXPECT_EQ(player->getZuanshi(), 49);
    play(1.0f);
    EXPECT_TRUE(shown("Button_dcfanbei"));
    tap("Button_dcfanbei");
    EXPECT_NE(shortage(), nullptr);
    shortage()->removeFromParent();
    EXPECT_TRUE(shown("Button_dcfanbei")) << "short of diamonds, the card and buttons stay";
    setDiamonds(50);
    tap("Button_dcfanbei");
    EXPECT_EQ(secs(2003), before + 14 * kDay);
    EXPECT_EQ(player->getZuanshi(), 0);
    play(2.0f);
    EXPECT_FALSE(shown("Panel_zedang1"));
}

TEST_F(BaoXiangTest, TheStripShowsTheRareDecorationsAndTurnsEveryThreeSeconds)
{
    BaoXiang* screen = openChest();
    ASSERT_NE(screen, nullptr);
    const std::vector<BaoXiang::xyzhuangshiData>& list = screen->getPreviewList();
    // Six cards are on the strip, so only a longer list gives a turn new entries to bring in.
    ASSERT_GT(list.size(), 6u);
    for (const BaoXiang::xyzhuangshiData& entry : list) {
        EXPECT_GE(entry.pinzhi, 4) << entry.id;
    }
    EXPECT_EQ(list.front().id, 2004) << "in table order";
    // A copy, so the order before the turn can be compared with the one after it.
    std::vector<Widget*> cards = screen->getPreviewCards();
    ASSERT_EQ(cards.size(), 6u);
    EXPECT_FLOAT_EQ(cards[2]->getScale(), 1.2f) << "the centre card";
    EXPECT_EQ(cards[5]->getOpacity(), 0) << "the last one waits unseen";
    const engine::Vec2 centre = cards[2]->getPosition();

    // Three seconds bring the turn on, the extra frame lets it start, and 1.1 seconds let the
    // cards finish moving.
    play(3.0f);
    advance(kFrame);
    play(1.1f);
    std::vector<Widget*> turned = screen->getPreviewCards();
    // The order moves one place to the left: 0 1 2 3 4 5 becomes 1 2 3 4 5 0. The old card 3
    // therefore stands in the centre at index 2, with the centre's place and size.
    EXPECT_EQ(turned.front(), cards[1]);
    EXPECT_EQ(turned.back(), cards[0]) << "the faded card waits at the end";
    EXPECT_EQ(turned[2], cards[3]);
    EXPECT_EQ(turned[2]->getPosition(), centre);
    EXPECT_FLOAT_EQ(turned[2]->getScale(), 1.2f);
    EXPECT_EQ(turned.back()->getOpacity(), 0);

    // Six turns bring six more entries; past the end of the list it starts again.
    play(3.0f * 6.0f);
    // One turn for each entry, on top of the turns before, takes the strip past the end of the
    // list. The check is that it still holds six cards.
    for (int turn = 0; turn < static_cast<int>(list.size()); ++turn) {
        play(3.0f);
    }
    play(1.1f);
    EXPECT_EQ(screen->getPreviewCards().size(), 6u);
}

} // namespace
