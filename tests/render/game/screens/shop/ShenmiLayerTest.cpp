/*
 * Checks the timed market that opens over the main menu: what it shows, when it asks the server
 * for new offers and how it takes the replies. The fixture sets a player whose market belongs to
 * the current period and clears the recorded requests, so a test moves serverTime to make the
 * market stale and answers requests by their index. Replies are built as JSON by purchase and
 * marketReply. Through all tests runs one rule: coins, diamonds and goods change by what a reply
 * books, not by the tap that asked for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/Widget.h"
#include "game/core/LoadNotice.h"
#include "game/root/GameScene.h"
#include "game/screens/shop/JingBibuzu.h"
#include "game/screens/shop/ShenmiLayer.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::ui::Widget;
using shoptest::ShopScreenTest;

// Seconds in one market period, three hours. Server time divided by it gives the period: 21600 /
// 10800 = 2.
constexpr int kInterval = 10800;

// The market over the main menu, opened with a finger on the menu's market button, for
// a player whose market is that of period 2 (server time 21600: three hours left).
class ShenmiLayerTest : public ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the code below would run on a fixture that is half built.
        if (HasFatalFailure()) {
            return;
        }
        loadToMenu();
        // Requests made while loading are forgotten, so index 0 is the first one the market sends.
        net.clear();
        player()->serverTime = 2 * kInterval;
        player()->shenmiId = 2;
        player()->shenmiJiange = kInterval;
        player()->vipLevel = 0;
        // The pages start alike: slot k holds offer k + 1, not yet bought. Ids count from 1, as 0
        // stands for an empty slot.
        for (auto& page : player()->shenmiGoods) {
            for (int k = 0; k < ShenmiLayer::kSlots; ++k) {
                page[static_cast<size_t>(k)] = marketSlot{k + 1, 0};
            }
        }
    }
    ShenmiLayer* open()
    {
        tapOn(shownWidget(root, "Button_js_011"));
        // The market opens with a step of zero length and then 0.3 seconds, so that its buttons
        // can be tapped when open() returns.
        advance(0.0f);
        advance(0.3f);
        return root->getShenmi();
    }
    Widget* slot(ShenmiLayer* market, int page, int k) const
    {
        // Pages and slots count from 1 here as in the widget names, but from 0 in shenmiGoods:
        // slot(market, 2, 3) shows shenmiGoods[1][2].
        Widget* panel = seek(market, "Panel_js0" + std::to_string(page));
        return panel != nullptr ? seek(panel, "Image_jsg0" + std::to_string(k)) : nullptr;
    }
    void buy(ShenmiLayer* market, int page, int k)
    {
        tapOn(seek(slot(market, page, k), "Button_jsgm01"));
        advance(0.0f);
    }
    void turnTo(ShenmiLayer* market, const char* tab)
    {
        tapOn(market, tab);
        advance(0.0f);
        advance(0.5f, 4);
    }
    // A purchase reply; booked is what the server booked with it (empty: no booking).
    static std::string purchase(int status, int type, int index, const char* message, const std::string& booked = "")
    {
        // type is the page and index the slot, both counted from 1; status 1 means sold and 0
        // refused. booked goes in unquoted, so it must be a JSON object itself.
        return "{\"result\":[{\"status\":" + std::to_string(status) + ",\"message\":\"" + message +
               "\",\"type\":" + std::to_string(type) + ",\"index\":" + std::to_string(index) +
               (booked.empty() ? "" : ",\"booked\":" + booked) + "}]}";
    }
    // A market reply whose page 1 holds offers first..first+5 (0: no market in it).
    std::string marketReply(int status, int period, int first, int time, const std::string& booked = "") const
    {
        // time is the server's clock in seconds. Without offers the body ends after it, which is
        // how a reply without a market looks.
        std::string body = "{\"result\":[{\"status\":" + std::to_string(status) + ",\"message\":\"刷新成功\",\"time\":" +
                           std::to_string(time) + (booked.empty() ? "" : ",\"booked\":" + booked);
        if (first > 0) {
            body += ",\"shenmi\":{\"shenmiid\":" + std::to_string(period) + ",\"shenmijiange\":10800";
            // The prefix names the page: "3" is slot 3 of page 1, "s3" of page 2 and "ss3" of page
            // 3. The pages get the same offers, so first = 7 puts ids 7 to 12 on each.
            for (const char* prefix : {"", "s", "ss"}) {
                for (int k = 1; k <= 6; ++k) {
                    body += ",\"" + std::string(prefix) + std::to_string(k) + "\":{\"id\":" + std::to_string(first + k - 1) +
                            ",\"isbuy\":0}";
                }
            }
            body += "}";
        }
        return body + "}]}";
    }
};

TEST_F(ShenmiLayerTest, AFreshMarketShowsItsOffersAndCountDownAndAsksNothing)
{
    const size_t before = net.count();
    ShenmiLayer* market = open();
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(market->getLocalZOrder(), GameScene::kZShortage);
    EXPECT_EQ(net.count(), before) << "period 2 is the market's own";
    // Period 2 ends at 3 * 10800 = 32400 and the clock stands at 21600, so 10800 seconds remain,
    // shown as 3:00:00.
    EXPECT_EQ(ShenmiLayer::countDown(), kInterval);
    EXPECT_EQ(text(market, "Label_jsjs01"), "3:00:00后刷新");
    EXPECT_EQ(text(market, "AtlasLabel_152"), "5");
    // Page 1, slot 1: food material 6 for 1200 coins; slot 2: both icons' worth of a
    // diamond price; slot 3 a prop with its icon.
    Widget* first = slot(market, 1, 1);
    EXPECT_EQ(text(first, "Label_jsmz01"), "鱼豆腐");
    EXPECT_EQ(text(first, "Label_jssx01"), "x10");
    EXPECT_EQ(text(first, "AtlasLabel_jsjg01"), "1200");
    EXPECT_TRUE(shown(first, "Image_zstu01"));
    // The two price icons exclude each other: Image_jsjglx02 marks a price in coins and
    // Image_jsjglx01 one in diamonds.
    EXPECT_TRUE(shown(first, "Image_jsjglx02"));
    EXPECT_FALSE(shown(first, "Image_jsjglx01"));
    Widget* second = slot(market, 1, 2);
    EXPECT_EQ(text(second, "AtlasLabel_jsjg01"), "7");
    EXPECT_TRUE(shown(second, "Image_jsjglx01"));
    Widget* third = slot(market, 1, 3);
    EXPECT_TRUE(shown(third, "Image_79"));
    EXPECT_FALSE(shown(third, "Image_zstu01"));
    EXPECT_FALSE(shown(third, "Image_127"));
    drawScene("ShenmiLayerTest.png");

    tapOn(market, "Button_guanbi");
    advance(0.0f);
    EXPECT_EQ(root->getShenmi(), nullptr);
    EXPECT_TRUE(children<ShenmiLayer>().empty());
}

TEST_F(ShenmiLayerTest, LockedPagesAndShortPursesSendNothing)
{
    // 100 coins and no diamonds pay for none of the purchases tried below, so the order of the
    // checks shows in which message comes up.
    setCoins(100);
    setDiamonds(0);
    ShenmiLayer* market = open();
    ASSERT_NE(market, nullptr);
    const size_t before = net.count();
    turnTo(market, "Button_jsdj01");
    EXPECT_EQ(market->getPage(), 1);
    buy(market, 2, 3);
    // The player's VIP level is 0. The lock is tested before the purse: the offer is also beyond
    // 100 coins, yet the prompt speaks of VIP level 3.
    EXPECT_EQ(prompted(market), word("xuyaovip3yishang"));
    nextPrompt();
    turnTo(market, "Button_jszs01");
    buy(market, 3, 1);
    EXPECT_EQ(prompted(market), word("xuyaovip5yishang"));
    nextPrompt();
    EXPECT_EQ(net.count(), before);

    turnTo(market, "Button_jssc01");
    buy(market, 1, 1); // 1200 coins
    EXPECT_NE(only<JingBibuzu>(), nullptr);
    // The shortage layers are removed by hand after each try, since the gift layer is looked for
    // again after the refresh button and an old one would pass for the new.
    only<JingBibuzu>()->removeFromParent();
    buy(market, 1, 2); // 7 diamonds
    EXPECT_NE(only<ShouChongLiBaoLayer>(), nullptr);
    only<ShouChongLiBaoLayer>()->removeFromParent();
    tapOn(market, "Button_jssx01"); // 5 diamonds
    advance(0.0f);
    EXPECT_NE(only<ShouChongLiBaoLayer>(), nullptr);
    EXPECT_EQ(net.count(), before);
    EXPECT_EQ(player()->getJinbi(), 100);
}

TEST_F(ShenmiLayerTest, APurchaseReplyGreysItsSlotGrantsTheGoodsAndTakesBothPrices)
{
    // Level 3 is just enough for page 2, which was locked in the test before.
    player()->vipLevel = 3;
    setCoins(10000);
    setDiamonds(50);
    setStock(1, 2);
    ShenmiLayer* market = open();
    ASSERT_NE(market, nullptr);
    turnTo(market, "Button_jsdj01");
    const size_t before = net.count();
    buy(market, 2, 3); // offer 3 of page 2: prop 1 x40 for 4800 coins
    ASSERT_EQ(net.count(), before + 1);
    EXPECT_EQ(net.path(before), ShenmiLayer::kBuyPath);
    // The request names the slot by page prefix and number, the same key the market reply uses.
    EXPECT_EQ(net.body(before), "userID=" + std::to_string(player()->getUserID()) + "&index=s3");
    EXPECT_EQ(player()->getJinbi(), 10000) << "nothing is taken before the reply";

    // Replies naming no slot change nothing.
    net.answer(before, purchase(1, 2, 0, ""));
    // Buying again works after the useless reply, so that reply has to end the wait for an answer
    // too. Slots run from 1 to 6; 0 and 7 are the nearest numbers outside.
    buy(market, 2, 3);
    net.answer(before + 1, purchase(1, 2, 7, ""));
    EXPECT_EQ(player()->getJinbi(), 10000);
    EXPECT_EQ(player()->shenmiGoods[1][2].isbuy, 0);
    buy(market, 2, 3);
    // The booking holds differences and not totals: 10000 - 4800 = 5200 coins and 2 + 40 = 42 of
    // prop 1.
    net.answer(before + 2, purchase(1, 2, 3, "购买成功", R"({"gamedata":{"jinbi":-4800},"daoju":{"1":40}})"));
    advance(0.0f);
    Widget* bought = slot(market, 2, 3);
    EXPECT_EQ(bought->getColor(), engine::Color3B(100, 100, 100));
    EXPECT_FALSE(seek(bought, "Button_jsgm01")->isEnabled());
    EXPECT_EQ(player()->shenmiGoods[1][2].isbuy, 1);
    EXPECT_EQ(player()->getDaoju(1), 42);
    EXPECT_EQ(player()->getJinbi(), 5200);
    EXPECT_EQ(player()->getZuanshi(), 50);
    EXPECT_EQ(prompted(root), "购买成功");
    EXPECT_TRUE(shown(market, "Button_ck011")) << "the storehouse shows while the goods fly";
    advance(0.3f);
    advance(0.5f);
    drawScene("ShenmiLayerBought.png");
    // The goods need their time to fly: 0.3 + 0.5 + 3 * 0.2 = 1.4 seconds after the reply the
    // storehouse button is hidden again.
    advance(0.2f, 3);
    EXPECT_FALSE(shown(market, "Button_ck011"));
    nextPrompt();

    // What is stored is the server's booking, not the table's offer; a reply that books
    // nothing stores nothing (the next login brings the server's copy).
    buy(market, 2, 2);
    // 50 - 3 = 47 follows the booked sum, and prop 1 stays at 42 because the booking names prop 2.
    net.answer(net.count() - 1, purchase(1, 2, 2, "购买成功", R"({"gamedata":{"zuanshi":-3},"daoju":{"2":1}})"));
    EXPECT_EQ(player()->shenmiGoods[1][1].isbuy, 1);
    EXPECT_EQ(player()->getZuanshi(), 47);
    EXPECT_EQ(player()->getDaoju(1), 42);
    EXPECT_EQ(player()->getJinbi(), 5200);
    nextPrompt();
    const int props = player()->getDaoju(4);
    buy(market, 2, 4);
    net.answer(net.count() - 1, purchase(1, 2, 4, "购买成功"));
    // The slot still counts as bought although nothing was booked, so the same offer cannot be
    // asked for twice.
    EXPECT_EQ(player()->shenmiGoods[1][3].isbuy, 1);
    EXPECT_EQ(player()->getDaoju(4), props);
    EXPECT_EQ(player()->getZuanshi(), 47);
    EXPECT_EQ(player()->getJinbi(), 5200);
    nextPrompt();

    // A refused purchase only says why.
    buy(market, 2, 1);
    net.answer(net.count() - 1, purchase(0, 2, 1, "这件商品已经买过了"));
    EXPECT_EQ(prompted(root), "这件商品已经买过了");
    EXPECT_EQ(player()->getJinbi(), 5200);
    EXPECT_EQ(player()->shenmiGoods[1][0].isbuy, 0);
    nextPrompt();

    // Closed before the reply came: the reply is dropped.
    buy(market, 2, 1);
    // The request's index is kept so that it can be answered after the market is gone; the reply
    // must then neither reach the removed layer nor mark the slot.
    const size_t late = net.count() - 1;
    root->hideDengDai();
    tapOn(market, "Button_guanbi");
    net.answer(late, purchase(1, 2, 1, "购买成功"));
    advance(0.0f);
    EXPECT_EQ(root->getShenmi(), nullptr);
    EXPECT_EQ(player()->shenmiGoods[1][0].isbuy, 0);
    EXPECT_EQ(player()->getJinbi(), 5200);
}

// An offer whose coin or diamond cell holds no price, or that asks neither, shows no
// price and no buy button, and even a tap on its button sends nothing; the log names
// the cell. The offers beside them sell.
TEST_F(ShenmiLayerTest, AnOfferWithoutAReadablePriceIsNotSold)
{
    // Rows 1 to 3 have one cell each that is no price, and in row 3 the good diamond price does
    // not save the offer. In row 4 both zeros are readable, but nothing is asked. Rows 5 and 6
    // sell for one currency each.
    const std::string offers = R"(<RECORDS>
        <RECORD id="1" type="1" propid="6" name="a" num="10" jinbi="" zuanshi="0"/>
        <RECORD id="2" type="1" propid="6" name="b" num="10" jinbi="0" zuanshi="free"/>
        <RECORD id="3" type="1" propid="6" name="c" num="10" jinbi="-5" zuanshi="3"/>
        <RECORD id="4" type="1" propid="6" name="d" num="10" jinbi="0" zuanshi="0"/>
        <RECORD id="5" type="1" propid="6" name="e" num="10" jinbi="100" zuanshi="0"/>
        <RECORD id="6" type="1" propid="6" name="f" num="10" jinbi="0" zuanshi="2"/></RECORDS>)";
    ASSERT_TRUE(SXmlManage::getInstance()
                    ->getXml("xml/jishi_1.xml")
                    ->parse(reinterpret_cast<const unsigned char*>(offers.data()), offers.size()));
    // The purse covers the readable prices, so a missing request cannot be put down to a shortage.
    setCoins(1000);
    setDiamonds(10);
    // The capture starts before the market opens, because the cells are read and reported on
    // opening.
    testsupport::LogCapture log;
    ShenmiLayer* market = open();
    ASSERT_NE(market, nullptr);
    const std::string place = "data table xml/jishi_1.xml, row ";
    const std::string range = " is no price (a whole number from 0 to 10000000); it is not sold";
    EXPECT_TRUE(log.contains(place + "1, column jinbi: \"\"" + range));
    EXPECT_TRUE(log.contains(place + "2, column zuanshi: \"free\"" + range));
    EXPECT_TRUE(log.contains(place + "3, column jinbi: \"-5\"" + range));
    EXPECT_TRUE(log.contains("ShenmiLayer: offer 4 asks neither coins nor diamonds; it is not sold"));
    const size_t before = net.count();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        Widget* button = seek(slot(market, 1, k), "Button_jsgm01");
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isVisible());
        EXPECT_EQ(text(slot(market, 1, k), "AtlasLabel_jsjg01"), "");
        // A finger cannot hit a hidden button, so the callback is called directly to show that it
        // refuses by itself.
        market->goumaiCallBack(button, Widget::TouchEventType::ENDED);
        advance(0.0f);
    }
    EXPECT_EQ(net.count(), before);
    EXPECT_EQ(text(slot(market, 1, 5), "AtlasLabel_jsjg01"), "100");
    EXPECT_EQ(text(slot(market, 1, 6), "AtlasLabel_jsjg01"), "2");
    buy(market, 1, 5);
    EXPECT_EQ(net.count(), before + 1) << "a priced offer is asked for";
    // The request alone takes nothing; no reply has come yet.
    EXPECT_EQ(player()->getJinbi(), 1000);
    EXPECT_EQ(player()->getZuanshi(), 10);
}

TEST_F(ShenmiLayerTest, AStaleMarketIsAskedForOnceAMinuteAndThreeEmptyRepliesStopIt)
{
    // 3 * 10800 + 5 lies in period 3 while the player's market is of period 2, so opening it sends
    // a request at once.
    player()->serverTime = 3 * kInterval + 5;
    setDiamonds(20);
    ShenmiLayer* market = open();
    ASSERT_NE(market, nullptr);
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), ShenmiLayer::kMarketPath);
    EXPECT_TRUE(market->isRefreshPending());
    advance(1.0f, 5);
    EXPECT_EQ(net.count(), 1u) << "one request at a time";
    // An answer without a market is the first of the three that end the asking. It also ends the
    // wait, but the next request still has to sit out the minute.
    net.answer(0, marketReply(2, 2, 0, 3 * kInterval + 10));
    advance(1.0f, 30);
    EXPECT_EQ(net.count(), 1u) << "at most once a minute";
    // Now sixty seconds have passed since the reply, and the second request goes out.
    advance(1.0f, 30);
    ASSERT_EQ(net.count(), 2u);
    net.answer(1, marketReply(2, 2, 0, 3 * kInterval + 70));
    advance(1.0f, 60);
    ASSERT_EQ(net.count(), 3u);
    // A failed connection counts like a reply without a market, so this makes three.
    net.fail(2);
    // Two minutes would leave room for two more requests if the asking went on.
    advance(1.0f, 120);
    EXPECT_EQ(net.count(), 3u) << "three replies without a market: no more asking";
    EXPECT_EQ(player()->getZuanshi(), 20);

    // The paid refresh still works, and brings the period's market; only it costs.
    tapOn(market, "Button_jssx01");
    advance(0.0f);
    ASSERT_EQ(net.count(), 4u);
    EXPECT_EQ(net.path(3), ShenmiLayer::kPaidPath);
    // The period in the reply equals the clock's, 3, so the market is no longer stale, and the
    // booking takes the 5 diamonds: 20 - 5 = 15.
    net.answer(3, marketReply(1, 3, 7, 3 * kInterval + 200, R"({"gamedata":{"zuanshi":-5}})"));
    EXPECT_EQ(player()->getZuanshi(), 15);
    EXPECT_FALSE(ShenmiLayer::isStale());
    EXPECT_EQ(player()->shenmiGoods[0][0].id, 7);
    EXPECT_EQ(text(slot(market, 1, 1), "Label_jsmz01"), "香菇");
    EXPECT_EQ(prompted(root), "刷新成功");

    // Reopened in the next period: an automatic status 1 brings the market free.
    tapOn(market, "Button_guanbi");
    advance(0.0f);
    // Moving the clock into period 4 makes the market stale again, and the reopened layer asks
    // afresh although the earlier one had given up.
    player()->serverTime = 4 * kInterval;
    market = open();
    ASSERT_EQ(net.count(), 5u);
    // The status is 1 as for the paid refresh, but there is no booking, so the diamonds stay at
    // 15.
    net.answer(4, marketReply(1, 4, 1, 4 * kInterval));
    EXPECT_EQ(player()->getZuanshi(), 15);
    EXPECT_FALSE(market->isRefreshPending());
    EXPECT_FALSE(ShenmiLayer::isStale());
}

TEST_F(ShenmiLayerTest, AnOfflineMarketNeverAsksAndItsRefreshDoesNotReact)
{
    player()->setIsLianwang(false);
    // The clock is three periods past the player's market, which would send a request if the
    // player were online; 70 seconds then cover more than one turn of asking.
    player()->serverTime = 5 * kInterval;
    setDiamonds(20);
    ShenmiLayer* market = open();
    ASSERT_NE(market, nullptr);
    advance(1.0f, 70);
    tapOn(market, "Button_jssx01");
    advance(0.0f);
    EXPECT_EQ(net.count(), 0u);
    EXPECT_FALSE(shown(market, "Label_jsjs01"));
    // The stored interval can be 0, for instance before a market has come, so interval() falls
    // back to the three hours.
    player()->shenmiJiange = 0;
    EXPECT_EQ(ShenmiLayer::interval(), kInterval) << "an interval of 0 would divide by zero";
}

} // namespace

namespace {

TEST_F(ShenmiLayerTest, AMarketThatCouldNotLoadSaysSoAndTellsTheNetworkError)
{
    for (auto& page : player()->shenmiGoods) {
        // Offer id 0 in each slot leaves the market nothing to show, so the board has to tell a
        // failed load from goods that are sold out.
        page.fill(marketSlot{0, 0});
    }
    player()->serverTime = 3 * kInterval + 5;
    ShenmiLayer* market = open();
    ASSERT_NE(market, nullptr);
    ASSERT_EQ(net.count(), 1u);
    // The body is no JSON and the status is an error, so the request ends as a network error and
    // the player is told to try again.
    net.answer(0, "<html>502 Bad Gateway</html>", 502);
    advance(0.0f);
    EXPECT_EQ(prompted(root), "网络错误，请重试");
    auto* board = dynamic_cast<Widget*>(seek(market, "Image_js2"));
    EXPECT_TRUE(LoadNotice::shownOn(board)) << "no offers: not a sold-out market";
    drawScene("ShenmiLayerTest.load-failed.png");

    // The next ask brings the market, and the notice goes.
    advance(1.0f, 61);
    // 61 seconds pass the one minute limit, so the market asks by itself without being reopened.
    ASSERT_EQ(net.count(), 2u);
    net.answer(1, marketReply(1, 3, 7, 3 * kInterval + 70));
    // The board is the same widget as before, so the notice has to be taken off it once offers
    // arrive.
    EXPECT_FALSE(LoadNotice::shownOn(board));
    EXPECT_EQ(player()->shenmiGoods[0][0].id, 7);
}

} // namespace
