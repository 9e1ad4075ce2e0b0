/*
 * Drives the storehouse screen from the main menu with simulated taps and checks both sides of
 * each action: what the cells, labels and panels show, and what UserData then holds in stock,
 * coins and slots. The fixture empties the stock of materials and props, a test then sets the
 * items it needs, and open() puts the screen up and keeps it in store, on which the other helpers
 * depend. A sale runs from a tap on a cell to its tip, from there to the sell panel and then to
 * the sale button. The first test needs no screen and covers the text helpers alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Widget.h"
#include "game/screens/home/CangKuCells.h"
#include "game/screens/home/CangKuLayer.h"
#include "game/core/PromptBubble.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "tests/render/game/screens/home/DecorationScreenTest.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Vec2;
using engine::ui::Widget;

// Only the number fields are replaced, left to right. Other percent sequences stay as plain text,
// a field with no number left for it stays as written, and a number with no field is dropped.
TEST(CangKuCellsTest, TimeTextsFillTheirNumbersAndNeverReadTheTextAsAFormat)
{
    struct Case {
        const char* text;
        std::vector<int> numbers;
        const char* filled;
    };
    // The field %.2d pads to two digits, so 1, 0 and 5 become 1:00:05. With {3} for "%d%d" the
    // first field is filled and the second remains, giving "3%d".
    const Case cases[] = {{"剩余%d天%d小时", {1, 1}, "剩余1天1小时"}, {"剩余%d:%.2d:%.2d", {1, 0, 5}, "剩余1:00:05"},
        {"%s%n%d", {7}, "%s%n7"}, {"%d%d", {3}, "3%d"}, {"无", {1}, "无"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CangKuCells::fillNumbers(c.text, c.numbers), c.filled) << c.text;
    }
    // 3661 is 3600 + 60 + 1, so one hour, one minute and one second; minutes and seconds are
    // padded and a blank stands before each colon.
    EXPECT_EQ(CangKuCells::clockText(3661), "1 :01 :01");
    EXPECT_EQ(CangKuCells::clockText(-40), "0 :00 :00") << "a rental run out reads no negative time";
}

// The storehouse over the main menu of a level-5 player, opened and used with real taps.
class CangKuLayerTest : public decorationtest::DecorationScreenTest {
protected:
    void SetUp() override
    {
        DecorationScreenTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so it has to be
        // asked for here before player is used.
        if (HasFatalFailure()) {
            return;
        }
        startAt(5);
        for (int id = 3; id <= 12; ++id) {
            setMaterial(id, 0);
        }
        for (int id = 1; id <= 7; ++id) {
            // Adding minus the present count leaves zero whatever the player started with, so a
            // test's own addDaoju gives the exact stock.
            player->addDaoju(id, -player->getDaoju(id));
        }
    }
    // The player's data takes differences, not totals: for a count of 2 with 5 in stock this adds
    // -3. The id is also the index into the material list.
    void setMaterial(int id, int count) { player->addShicai(id, count - player->getCailiaoList()[id].num); }
    int coins() const { return player->getJinbi(); }
    // Set the stock before calling this. The frames run by settle() end with a draw, which the
    // later taps on cells in the scrolling pages rely on.
    void open()
    {
        Widget* button = shownWidget(root, "Button_ck_011");
        ASSERT_NE(button, nullptr);
        tapWidget(button);
        settle();
        store = only<CangKuLayer>();
        ASSERT_NE(store, nullptr);
    }
    // Gives null for a node that is no Widget, and searches under store, so open() must have
    // succeeded first.
    Widget* seek(const std::string& name) const { return dynamic_cast<Widget*>(find(store, name)); }
    // Cells are found by tag among the direct children of a scroll view. Materials and decorations
    // carry their own id as tag, props their id plus 100.
    Widget* cell(const char* scroll, int tag) const
    {
        return dynamic_cast<Widget*>(seek(scroll)->getChildByTag(tag));
    }
    Widget* material(int id) const { return cell("ScrollView_ckscg01", id); }
    // The frame after the tap lets its effect show before the next check. A failed assertion
    // leaves this helper only, not the calling test.
    void tapNamed(const std::string& name)
    {
        Widget* widget = shownWidget(store, name);
        ASSERT_NE(widget, nullptr) << name << " is not on screen";
        tapWidget(widget);
        advance(kFrame);
    }
    // Tip, sell panel, then the plus button (more - 1) times and the sale.
    void sell(Widget* item, int more)
    {
        ASSERT_TRUE(shown(item));
        tapWidget(item);
        advance(kFrame);
        tapNamed("Button_tscs01");
        // The panel opens at a quantity of 1, so selling 3 takes two taps on the plus button.
        for (int n = 1; n < more; ++n) {
            tapNamed("Button_csja01");
        }
        tapNamed("Button_shcs03");
    }
    // The fallback of -1 keeps an unreadable price apart from a real price of 0.
    static int price(const char* table, int row, const char* column)
    {
        return SXmlManage::getInstance()->getXml(table)->getInt(row, column, -1);
    }
    engine::ui::CheckBox* box(Widget* decoration) const
    {
        return dynamic_cast<engine::ui::CheckBox*>(decoration->getChildByName("CheckBox_zszb01"));
    }

    // Set by open() and good only while that storehouse is on screen; after closing, look the
    // layer up again instead of using this pointer.
    CangKuLayer* store = nullptr;
};

TEST_F(CangKuLayerTest, MaterialsFillSixColumnsAndASaleEmptiesItsCell)
{
    // Seven materials, 4 to 10, are one more than a row holds, so the last has to wrap. Material 3
    // keeps the zero from SetUp and must take no place.
    for (int id = 4; id <= 10; ++id) {
        setMaterial(id, 2);
    }
    setMaterial(5, 4);
    open();
    EXPECT_FALSE(shown(material(3))) << "material 3 is out of stock";
    // The first cell's place and the column step are kept from before any sale; the checks at the
    // end measure the closed-up grid against them.
    const Vec2 first = material(4)->getPosition();
    const float column = material(5)->getPositionX() - first.x;
    EXPECT_GT(column, 0.0f);
    for (int id = 4; id <= 9; ++id) {
        EXPECT_TRUE(shown(material(id))) << id;
        EXPECT_FLOAT_EQ(material(id)->getPositionY(), first.y) << "row 1 holds six: " << id;
    }
    EXPECT_FLOAT_EQ(material(10)->getPositionX(), first.x);
    EXPECT_LT(material(10)->getPositionY(), first.y) << "the seventh opens row 2";
    EXPECT_EQ(text(material(5), "Label_scsz01"), "4");

    // Three of material 5: the plus button stops at the stock, the minus one at 1.
    tapWidget(material(5));
    advance(kFrame);
    Widget* tip = seek("Image_167");
    ASSERT_TRUE(shown(tip));
    // Tip and cell are compared in world space by their anchor points, since positions under
    // different parents cannot be compared directly.
    const Vec2 tipAt = tip->convertToWorldSpace(tip->getAnchorPointInPoints());
    const Vec2 cellAt = material(5)->convertToWorldSpace(material(5)->getAnchorPointInPoints());
    EXPECT_NEAR(tipAt.x, cellAt.x, 0.5f);
    EXPECT_NEAR(tipAt.y, cellAt.y, 0.5f);
    drawScene("cangku_tip.png");
    EXPECT_EQ(text(tip, "Label_tsmz"), SXmlManage::getInstance()->getXml("xml/cailiao.xml")->getCString(5, "name", ""));
    tapNamed("Button_tscs01");
    EXPECT_FALSE(shown(tip));
    ASSERT_TRUE(shown(seek("Panel_chushou")));
    // From 1, three taps reach the stock of 4 and the other three must change nothing. The minus
    // button then brings the quantity to 3, which is what the total and the sale are checked
    // against.
    for (int n = 0; n < 6; ++n) {
        tapNamed("Button_csja01");
    }
    EXPECT_EQ(store->getSaleQuantity(), 4);
    tapNamed("Button_csj01");
    drawScene("cangku_sell.png");
    const int unit = price("xml/cailiao.xml", 5, "lingshoujia");
    EXPECT_EQ(text(store, "AtlasLabel_cshd01"), std::to_string(3 * unit));
    const int before = coins();
    tapNamed("Button_shcs03");
    EXPECT_EQ(coins(), before + 3 * unit);
    // 4 in stock less 3 sold leaves 1, so the cell stays and only its count changes.
    EXPECT_EQ(player->getCailiaoList()[5].num, 1);
    EXPECT_EQ(text(material(5), "Label_scsz01"), "1");
    EXPECT_FALSE(shown(seek("Panel_chushou")));
    EXPECT_NE(prompts().find("出售成功"), std::string::npos) << prompts();

    // The whole stock of material 4: its cell goes, the others close up on the same steps.
    advance(2.5f);
    sell(material(4), 2);
    EXPECT_EQ(player->getCailiaoList()[4].num, 0);
    EXPECT_FALSE(shown(material(4)));
    // Material 5 moves into the place material 4 had. The six left, 5 to 10, just fill one row, so
    // material 10 comes up from the second.
    EXPECT_EQ(material(5)->getPosition(), first);
    EXPECT_FLOAT_EQ(material(6)->getPositionX() - material(5)->getPositionX(), column);
    EXPECT_FLOAT_EQ(material(10)->getPositionY(), first.y) << "six left: one row";
}

// The game buys back at the table's price: a material whose price cell holds no number
// (empty, blank, words, negative) is not taken for nothing; the sale changes nothing.
TEST_F(CangKuLayerTest, AMaterialWithoutAReadablePriceIsNotBoughtBack)
{
    std::ifstream file(ENGINE_BUNDLE_RESOURCES "/xml/cailiao.xml", std::ios::binary);
    const std::string bundle((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* cell : {"", "  ", "a few", "-4"}) {
        SCOPED_TRACE(std::string("price \"") + cell + "\"");
        // The pattern keeps within the one RECORD tag of id 5 and swaps what stands between the
        // quotes of lingshoujia; $1 puts the text before it back. A test value starting with a
        // digit could be read as part of the group number, so such a value needs another way of
        // joining.
        const std::string table = std::regex_replace(bundle, std::regex("(<RECORD id=\"5\"[^>]*lingshoujia=\")[^\"]*"),
            std::string("$1") + cell);
        // Parsed over the table instance the manager hands out, and before open(), so that the
        // screen meets the changed row.
        ASSERT_TRUE(SXmlManage::getInstance()
                        ->getXml("xml/cailiao.xml")
                        ->parse(reinterpret_cast<const unsigned char*>(table.data()), table.size()));
        setMaterial(5, 3);
        // Made anew in each round and before the screen opens, so the messages looked for belong
        // to this round's price.
        testsupport::LogCapture log;
        open();
        tapWidget(material(5));
        advance(kFrame);
        tapNamed("Button_tscs01");
        EXPECT_TRUE(log.contains(std::string("data table xml/cailiao.xml, row 5, column lingshoujia: \"") + cell
            + "\" is no price (a whole number from 0 to 10000000); it is not sold"));
        // The total stays blank rather than 0, which would read as a price. The sale button still
        // answers the tap, but coins and stock must stay as they were.
        EXPECT_EQ(text(store, "AtlasLabel_cshd01"), "");
        const int before = coins();
        tapNamed("Button_shcs03");
        EXPECT_TRUE(log.contains("CangKuLayer: item 5 has no price; it is not bought from the player"));
        EXPECT_EQ(coins(), before);
        EXPECT_EQ(player->getCailiaoList()[5].num, 3);
        // Taken away before the next round, whose open() expects to find a single storehouse.
        store->removeFromParent();
        settle();
    }
}

// Every item in stock is named on its cell: the whole name of its table row, on one line
// inside the cell, clear of its picture and its count.
TEST_F(CangKuLayerTest, EveryItemInStockShowsItsWholeName)
{
    for (int id = 3; id <= 12; ++id) {
        setMaterial(id, 1);
    }
    for (int id = 1; id <= 7; ++id) {
        player->addDaoju(id, 1);
    }
    open();
    // The boxes are in the cell's own coordinates because the parts are its direct children. A
    // missing part gives the zero rectangle, which overlaps nothing by the test below.
    const auto boxIn = [](Widget* cell, const char* name) {
        auto* part = dynamic_cast<engine::Node*>(cell->getChildByName(name));
        return part != nullptr ? part->getBoundingBox() : engine::Rect::ZERO;
    };
    // Edges that merely touch do not count: spans 0 to 10 and 10 to 20 give 10 > 10, which is
    // false.
    const auto overlaps = [](const engine::Rect& a, const engine::Rect& b) {
        return std::min(a.getMaxX(), b.getMaxX()) > std::max(a.getMinX(), b.getMinX())
            && std::min(a.getMaxY(), b.getMaxY()) > std::max(a.getMinY(), b.getMinY());
    };
    // What differs between the two pages, so that one loop checks both; tagOffset turns a table id
    // into a cell tag, as in prop 2 with tag 102.
    struct Page {
        const char* scroll;
        const char* table;
        int first;
        int last;
        int tagOffset;
        const char* picture;
        const char* name;
        const char* countBox;
    };
    for (const Page& page :
        {Page{"ScrollView_ckscg01", "xml/cailiao.xml", 3, 12, 0, "Image_sctu01", "Label_scmz01", "Image_scsz_bg"},
            Page{"ScrollView_ckdjg01", "xml/daojubiao.xml", 1, 7, 100, "Image_djtu01", "Label_djmz01",
                "Image_djsz_bg"}}) {
        for (int id = page.first; id <= page.last; ++id) {
            SCOPED_TRACE(std::string(page.table) + " " + std::to_string(id));
            Widget* item = cell(page.scroll, id + page.tagOffset);
            // Holds for the props before their tab is tapped, because shown() asks for the visible
            // flags up the tree and not whether the cell lies within the view.
            ASSERT_TRUE(shown(item));
            const std::string name = SXmlManage::getInstance()->getXml(page.table)->getCString(id, "name", "");
            ASSERT_FALSE(name.empty());
            EXPECT_EQ(text(item, page.name), name);
            auto* label = dynamic_cast<Widget*>(item->getChildByName(page.name));
            ASSERT_TRUE(shown(label));
            const engine::Rect box = boxIn(item, page.name);
            EXPECT_GE(box.getMinX(), 0.0f) << "the name runs out of its cell";
            EXPECT_LE(box.getMaxX(), item->getContentSize().width) << "the name runs out of its cell";
            EXPECT_LT(box.size.height, 1.5f * 16.0f) << "one line";
            EXPECT_FALSE(overlaps(box, boxIn(item, page.countBox))) << "the name lies on the count";
            EXPECT_FALSE(overlaps(box, boxIn(item, page.picture))) << "the name lies on the picture";
        }
    }
    drawScene("cangku_names.png");
    tapNamed("Button_ckdj01");
    settle();
    drawScene("cangku_prop_names.png");
}

TEST_F(CangKuLayerTest, TabsTurnThePagesAndPropsSellFromTheirPage)
{
    player->addDaoju(2, 3);
    open();
    EXPECT_EQ(store->getPage(), 0);
    tapNamed("Button_ckdj01");
    settle();
    EXPECT_EQ(store->getPage(), 1);
    // Both tab buttons hold a child named Image_126, so the search starts at the button and not at
    // the storehouse. It is visible on the chosen tab alone.
    EXPECT_TRUE(shown(dynamic_cast<Widget*>(find(seek("Button_ckdj01"), "Image_126"))));
    EXPECT_FALSE(shown(dynamic_cast<Widget*>(find(seek("Button_cksc01"), "Image_126"))));
    Widget* prop = cell("ScrollView_ckdjg01", 102);
    ASSERT_TRUE(shown(prop));
    EXPECT_EQ(text(prop, "Label_djsz01"), "3");
    const int before = coins();
    // The whole stock of 3 goes in one sale, which must hide the cell.
    sell(prop, 3);
    EXPECT_EQ(player->getDaoju(2), 0);
    EXPECT_EQ(coins(), before + 3 * price("xml/daojubiao.xml", 2, "lingshoujia"));
    EXPECT_FALSE(shown(prop));
    drawScene("cangku_props.png");
}

TEST_F(CangKuLayerTest, DecorationsShowTheirStateAndOneTickPerSlot)
{
    own(2001, 500, true);    // type 1, in use
    own(2017, 3600, false);  // type 3, never used
    own(2018, 90000, true);  // type 3, in use
    own(2019, 0, true);      // type 3, ran out
    // A slot's number is the decoration type and its value the id placed there. The slots are
    // filled by hand because own() starts a clock but places nothing.
    player->setZhuangshiZhuangtai(1, 2001);
    player->setZhuangshiZhuangtai(3, 2018);
    open();
    tapNamed("Button_ckzs01");
    settle();
    ASSERT_EQ(store->getZhuangshiCells().size(), 4u);
    Widget* lamp = cell("ScrollView_ckzsg01", 2018);
    Widget* paper = cell("ScrollView_ckzsg01", 2017);
    Widget* spent = cell("ScrollView_ckzsg01", 2019);
    Widget* wall = cell("ScrollView_ckzsg01", 2001);
    // 90000 seconds are 86400 + 3600, so a day and an hour. Below a day the text turns to a clock,
    // as for the 3600 seconds of 2017.
    EXPECT_EQ(text(lamp, "Label_zssx01"), "剩余1天1小时");
    EXPECT_EQ(text(paper, "Label_zssx01"), "剩余1:00:00");
    // The badges tell the three states apart: clock started, never used, run out. A run-out
    // decoration is greyed and has no tick box, so it can be sold but not placed.
    EXPECT_TRUE(shown(dynamic_cast<Widget*>(lamp->getChildByName("Image_xianshi"))));
    EXPECT_TRUE(shown(dynamic_cast<Widget*>(paper->getChildByName("Image_wsy"))));
    EXPECT_TRUE(shown(dynamic_cast<Widget*>(spent->getChildByName("Image_ygq"))));
    EXPECT_FALSE(shown(box(spent)));
    EXPECT_EQ(spent->getColor(), engine::Color3B(170, 170, 170));
    EXPECT_EQ(lamp->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_TRUE(box(lamp)->getSelectedState());
    EXPECT_TRUE(box(wall)->getSelectedState());
    EXPECT_FALSE(shown(seek("Panel_zskong"))) << "the empty page's message";
    drawScene("cangku_decorations.png");

    // The never-used lamp takes slot 3: the other lamp is unticked, the wall stays.
    tapWidget(box(paper));
    advance(kFrame);
    // Slot 3 holds one id, so placing 2017 pushes 2018 out. Slot 1 belongs to another type and
    // keeps 2001.
    EXPECT_EQ(player->getZhuangshiZhuangtai(3), 2017);
    EXPECT_TRUE(box(paper)->getSelectedState());
    EXPECT_FALSE(box(lamp)->getSelectedState());
    EXPECT_TRUE(box(wall)->getSelectedState());
    // The test clock is cast to float before the comparison, so both sides carry the same
    // rounding.
    EXPECT_EQ(player->getZhuangshiKaishi(2017), static_cast<float>(now)) << "its rental clock started";
    // Ticked again: the slot empties.
    tapWidget(box(paper));
    advance(kFrame);
    EXPECT_EQ(player->getZhuangshiZhuangtai(3), 0);
    EXPECT_FALSE(box(paper)->getSelectedState());

    // The expired one is still for sale; the placed wall leaves its slot when sold.
    int before = coins();
    sell(spent, 1);
    EXPECT_EQ(coins(), before + price("xml/zhuangshi.xml", 2019, "shoujia"));
    EXPECT_EQ(player->getZhuangshiKaishi(2019), 0.0f);
    EXPECT_EQ(store->getZhuangshiCells().size(), 3u);
    advance(2.5f);
    before = coins();
    sell(wall, 1);
    EXPECT_EQ(coins(), before + price("xml/zhuangshi.xml", 2001, "shoujia"));
    EXPECT_EQ(player->getZhuangshiZhuangtai(1), 0);
    // A second sale of the same decoration pays nothing.
    before = coins();
    // The sold decoration has no cell left to tap, so the sell panel is opened by a direct call.
    store->showChushou(2001);
    tapNamed("Button_shcs03");
    EXPECT_EQ(coins(), before);
}

TEST_F(CangKuLayerTest, AnEmptyDecorationPageSaysSoUntilOneIsOwned)
{
    open();
    tapNamed("Button_ckzs01");
    settle();
    ASSERT_TRUE(store->getZhuangshiCells().empty());
    EXPECT_TRUE(shown(seek("Panel_zskong")));
    EXPECT_EQ(text(store, "Label_zskong"), "还没有装饰，去宝箱抽奖获得吧！");
    drawScene("cangku_decorations_empty.png");

    // The page was filled before this decoration was owned, so it has to be built again before the
    // new cell appears and the message goes.
    own(2017, 3600, false);
    store->initZhuangshi();
    EXPECT_EQ(store->getZhuangshiCells().size(), 1u);
    EXPECT_FALSE(shown(seek("Panel_zskong")));
}

TEST_F(CangKuLayerTest, TheCloseButtonRemovesTheStorehouse)
{
    open();
    tapWidget(dynamic_cast<Widget*>(seek("Image_ck02")->getChildByName("Button_guanbi")));
    advance(kFrame, 2);
    // Looked up afresh in the scene, because store would still hold the old address after the
    // removal.
    EXPECT_EQ(only<CangKuLayer>(), nullptr);
}

} // namespace
