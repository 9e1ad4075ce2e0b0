/*
 * Opens the value packs over the loaded main menu and checks their display, the buying and the
 * item tips. Buying goes in two stages: the balance is compared with the price before a request is
 * sent, and the diamonds are taken only when a successful reply comes. The tests therefore set a
 * balance, press buy and answer the request by hand, looking at the balance after each stage.
 * Packs are numbered from 1 here, while the tags of their buttons count from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/Widget.h"
#include "game/screens/shop/ChaoZhiTaoCan.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/player/UserData.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "tests/render/game/root/RootLayerTest.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

// The value packs over the main menu, with the bundle's packs: 60 diamonds for 5001,
// 300 for 5002, 680 for 5003.
class ChaoZhiTaoCanTest : public RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadToMenu();
        player = UserData::getInstance();
        // This number comes back in the body of the purchase requests.
        player->setUserID(42);
        isEmailFlag = false;
        root->showChaoZhiTaoCan();
        packs = only<ChaoZhiTaoCan>();
        ASSERT_NE(packs, nullptr);
        // Loading the menu and opening the packs may have sent requests; dropping them lets the
        // tests count purchases from 0.
        net.clear();
    }
    void TearDown() override
    {
        isEmailFlag = false;
        RootLayerTest::TearDown();
    }
    Widget* pack(int g) const { return dynamic_cast<Widget*>(find(packs, "Image_mrc0" + std::to_string(g))); }
    // The packs use the same widget names inside, so the search has to start at the pack and not
    // at the whole screen.
    Widget* inPack(int g, const std::string& name) const { return dynamic_cast<Widget*>(find(pack(g), name)); }
    // Calls the callback directly, so it also presses a button that is hidden; the test of packs
    // without a price relies on that.
    void buy(int g) { packs->menuCallBack(inPack(g, "Button_tcgm01"), Widget::TouchEventType::ENDED); }
    void setDiamonds(int n) { player->setIntForKey("zuanshi", n); }

    UserData* player = nullptr;
    ChaoZhiTaoCan* packs = nullptr;
};

TEST_F(ChaoZhiTaoCanTest, ThreePacksShowTheirItemsNamesAndPrices)
{
    EXPECT_EQ(packs->getLocalZOrder(), 5);
    const char* prices[] = {"60", "300", "680"};
    const char* names[] = {"超值新手包", "超值豪华包", "超值至尊包"};
    for (int g = 1; g <= 3; ++g) {
        EXPECT_EQ(text(pack(g), "AtlasLabel_sz02"), prices[g - 1]);
        EXPECT_EQ(text(pack(g), "Label_tcmc"), names[g - 1]);
        EXPECT_EQ(inPack(g, "Button_tcgm01")->getTag(), g - 1);
    }
    // 5002: "1,10;3,10;10,100": three items, the fourth slot empty.
    EXPECT_EQ(inPack(2, "Image_qdg01")->getTag(), 1);
    // An icon's tag is the item's ID and its label the amount: the third entry, 10,100, gives tag
    // 10 and the text ":100". The colon is the character the label's digit picture draws as a
    // times sign.
    EXPECT_EQ(inPack(2, "Image_qdg03")->getTag(), 10);
    EXPECT_EQ(text(inPack(2, "Image_qdg03"), "AtlasLabel_hdcs01"), ":100");
    EXPECT_FALSE(inPack(2, "Image_qdg04")->isVisible());
    EXPECT_TRUE(inPack(3, "Image_qdg04")->isVisible());
    // A lone last item stands in the middle of its row; a full row keeps its columns.
    const float left = inPack(2, "Image_qdg01")->getPositionX();
    // The slots stand in two columns. With three items the third is alone in the second row and
    // goes midway between the columns; with four it stays under the first.
    const float right = inPack(2, "Image_qdg02")->getPositionX();
    EXPECT_FLOAT_EQ(inPack(2, "Image_qdg03")->getPositionX(), (left + right) / 2.0f);
    EXPECT_FLOAT_EQ(inPack(3, "Image_qdg03")->getPositionX(), inPack(3, "Image_qdg01")->getPositionX());
    // Every count, "x5000" of the coins too, is drawn clear of its slot's rim (the
    // slot picture's border and shadow), not over it.
    const float rim = 5.0f;
    for (int g = 1; g <= 3; ++g) {
        for (int k = 1; k <= 4; ++k) {
            Widget* slot = inPack(g, "Image_qdg0" + std::to_string(k));
            // An empty slot is hidden and its label's place means nothing.
            if (!slot->isVisible()) {
                continue;
            }
            SCOPED_TRACE(std::to_string(g) + "/" + std::to_string(k));
            const auto* count = dynamic_cast<engine::Node*>(find(slot, "AtlasLabel_hdcs01"));
            ASSERT_NE(count, nullptr);
            // The box is in the coordinates of the label's parent, the slot, so it can be compared
            // with the slot's own size directly. It already includes the label's scale.
            const engine::Rect box = count->getBoundingBox();
            EXPECT_GE(box.getMinX(), rim);
            EXPECT_LE(box.getMaxX(), slot->getContentSize().width - rim);
            EXPECT_GE(box.getMinY(), rim);
        }
    }
    EXPECT_EQ(text(inPack(1, "Image_qdg04"), "AtlasLabel_hdcs01"), ":5000");
    EXPECT_EQ(inPack(3, "Image_qdg04")->getTag(), 2004);
    setDiamonds(1234);
    advance(0.0f);
    advance(1.0f / 60.0f);
    EXPECT_EQ(text(packs, "AtlasLabel_wjzssz01"), "1234");
    drawScene("ChaoZhiTaoCanTest.packs.png");
}

// A pack the table gives no diamond price (empty, words, negative, 0) shows neither
// price nor buy button and is not bought: nothing is sent and no diamond is taken.
TEST_F(ChaoZhiTaoCanTest, APackWithoutAReadablePriceIsNotSold)
{
    const std::string table = R"(<RECORDS><RECORD id="1" price="" wuping="5001"/>
        <RECORD id="2" price="free" wuping="5002"/><RECORD id="3" price="-680" wuping="5003"/></RECORDS>)";
    // Replaces the rows of the shared table in memory. The packs on screen keep their old prices
    // until initTaoCan() reads the table again.
    ASSERT_TRUE(SXmlManage::getInstance()
                    ->getXml("xml/chaozhitaocan.xml")
                    ->parse(reinterpret_cast<const unsigned char*>(table.data()), table.size()));
    setDiamonds(1000);
    // Must exist before the table is read, since the messages about the prices are written during
    // that reading.
    testsupport::LogCapture log;
    packs->initTaoCan();
    const char* cells[] = {"\"\"", "\"free\"", "\"-680\""};
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_TRUE(log.contains("data table xml/chaozhitaocan.xml, row " + std::to_string(g)
            + ", column price: " + cells[g - 1] + " is no price (a whole number from 1 to 10000000); it is not sold"));
        EXPECT_EQ(text(pack(g), "AtlasLabel_sz02"), "");
        EXPECT_FALSE(inPack(g, "Button_tcgm01")->isVisible());
        // Pressed although the button is hidden, to show that the purchase itself refuses and does
        // not rely on the button being out of reach.
        buy(g);
        EXPECT_TRUE(log.contains("ChaoZhiTaoCan: pack " + std::to_string(g) + " has no price; it is not sold"));
    }
    EXPECT_EQ(net.count(), 0u);
    EXPECT_TRUE(children<ShouChongLiBaoLayer>().empty());
    // The balance of 1000 would cover a price read as 0, and a price of -680 would even raise it,
    // so an unchanged balance rules out both.
    EXPECT_EQ(player->getZuanshi(), 1000);
}

TEST_F(ChaoZhiTaoCanTest, APackAtItsPriceIsBoughtAndOneDiamondLessOpensTheShortagePopUp)
{
    // One diamond short of the price of 60: nothing is sent, and the shortage pop-up opens
    // instead. With exactly 60 the purchase goes through and leaves 0.
    setDiamonds(59);
    buy(1);
    EXPECT_EQ(net.count(), 0u);
    EXPECT_EQ(children<ShouChongLiBaoLayer>().size(), 1u);
    EXPECT_EQ(player->getZuanshi(), 59);

    setDiamonds(60);
    buy(1);
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), "user/email_jiangli.lua");
    // The pid is the pack's ID from the table, not its place on the screen.
    EXPECT_EQ(net.body(0), "userID=42&pid=5001");
    net.answer(0, R"({"result":[{"status":1,"message":""}]})");
    EXPECT_EQ(player->getZuanshi(), 0);
    EXPECT_TRUE(isEmailFlag);
    advance(0.0f);
    advance(1.0f / 60.0f);
    EXPECT_EQ(text(packs, "AtlasLabel_wjzssz01"), "0");
}

TEST_F(ChaoZhiTaoCanTest, EachReplyTakesThePriceOfItsOwnPackOnlyOnSuccess)
{
    setDiamonds(1000);
    buy(3);
    buy(1);
    ASSERT_EQ(net.count(), 2u);
    // The screen remembers only the price of the latest purchase, 60, while the first request is
    // still for the pack at 680. Taking the remembered price for the first reply would leave 940
    // instead of 1000 - 680 = 320.
    EXPECT_EQ(packs->getLastPrice(), 60);
    net.answer(0, R"({"result":[{"status":1}]})");
    EXPECT_EQ(player->getZuanshi(), 320) << "the 680 of the pack this reply answers";
    struct Case {
        const char* what;
        bool failed;
        std::string reply;
    };
    const Case refusals[] = {
        {"status 0", false, R"({"result":[{"status":0,"message":"no"}]})"},
        {"status 3", false, R"({"result":[{"status":3}]})"},
        {"no status", false, R"({"result":[{}]})"},
        {"not JSON", false, "oops"},
        {"failed", true, ""},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        // Pack 2 costs 300 and the balance is 320, so each of these purchases is really sent. Had
        // an earlier refusal taken the price, the balance would be 20 and the next round would
        // open the shortage pop-up.
        buy(2);
        if (c.failed) {
            // The newest request is the one just made; request 1, for pack 1, is deliberately left
            // waiting for the end of the test.
            net.fail(net.count() - 1);
        } else {
            net.answer(net.count() - 1, c.reply);
        }
        EXPECT_EQ(player->getZuanshi(), 320);
    }
    // The successful purchase above set the flag, so it is cleared to show whether the late reply
    // sets it again.
    isEmailFlag = false;
    packs->removeFromParent();
    // Objects waiting in the pool are released here, so the screen is truly gone before its reply
    // arrives and not merely out of the scene.
    drainPool();
    // The reply is a success for pack 1; had it been handled, the balance would have dropped by 60
    // to 260.
    net.answer(1, R"({"result":[{"status":1}]})");
    EXPECT_EQ(player->getZuanshi(), 320) << "a reply after the pop-up closed is dropped";
    EXPECT_FALSE(isEmailFlag);
}

TEST_F(ChaoZhiTaoCanTest, AnItemTipNamesPacksDecorationsAndProps)
{
    // Each entry is a pack, a slot in it and the name expected in the tip. The IDs come from
    // different ranges, such as 2004 for the wall decoration in pack 3, so the name has to be
    // looked up by the kind of item.
    const std::vector<std::pair<std::pair<int, std::string>, std::string>> taps = {{{3, "Image_qdg04"}, "宫廷金色墙"},
        {{1, "Image_qdg01"}, "一键上菜"}, {{1, "Image_qdg04"}, "金币"}};
    for (const auto& [where, name] : taps) {
        Widget* icon = inPack(where.first, where.second);
        packs->itemCallBack(icon, Widget::TouchEventType::ENDED);
        EXPECT_TRUE(find(packs, "Panel_cktik01")->isVisible());
        EXPECT_EQ(text(packs, "Label_tsxx01"), name);
    }
    packs->menuCallBack(find(packs, "Button_guanbi"), Widget::TouchEventType::ENDED);
    // The screen leaves the scene by the end of this frame.
    advance(0.0f);
    EXPECT_EQ(only<ChaoZhiTaoCan>(), nullptr);
}

} // namespace
