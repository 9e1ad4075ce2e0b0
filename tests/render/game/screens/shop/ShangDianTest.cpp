/*
 * Opens the shop over the main menu and checks its three pages of props, food and decorations by
 * touching it as a player would. A test first sets the player's allowances, stock and diamonds or
 * replaces a data table, then calls open(), finds rows by shelf and index, opens the buy panel and
 * reads back what was charged and granted. The order matters: the shelves are built from the
 * tables and the day's type on opening. The later tests cover goods that must not be sold and the
 * closing animation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "game/root/GameScene.h"
#include "game/screens/shop/ShangDian.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/data/SXml.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::ui::Widget;
using shoptest::ShopScreenTest;

// The helpers below read the shop that open() stored, so a test calls open() before rows, propRow,
// openPanel, buyPanelText or tabLit.
class ShangDianTest : public ShopScreenTest {
protected:
    // The shop from the main menu's button, popped in.
    ShangDian* open(bool foodPage = false)
    {
        // foodPage decides the page the shop starts on: page 1 with the food when true, page 0
        // with the props otherwise.
        root->showShangDian(nullptr, foodPage);
        shop = only<ShangDian>();
        EXPECT_NE(shop, nullptr);
        // The step of zero length comes first so that the quarter second after it counts in full
        // for the pop-in.
        advance(0.0f);
        advance(0.25f);
        // A drawn frame lays the pages out side by side.
        renderFrame(scene);
        return shop;
    }
    // The visible rows of a shelf, in the order they were made.
    std::vector<Widget*> rows(const char* scrollView) const
    {
        std::vector<Widget*> found;
        auto* view = dynamic_cast<engine::ui::ScrollView*>(seek(shop, scrollView));
        EXPECT_NE(view, nullptr);
        for (engine::Node* child : view->getInnerContainer()->getChildren()) {
            auto* row = dynamic_cast<Widget*>(child);
            // The name and the visibility are both needed: hidden rows and other nodes in the
            // container would shift the indices, and row k here must stand for entry k of the
            // shop's list.
            if (row != nullptr && row->getName() == "Image_list_1" && row->isVisible()) {
                found.push_back(row);
            }
        }
        return found;
    }
    // The index of the first props row of that prop id.
    int propRow(int id) const
    {
        // Ids and row indices differ, so tests name a prop by id and look up its row here. A
        // missing id fails the test but returns 0, which keeps the caller going with the first
        // row.
        const std::vector<propData>& props = shop->getProps();
        for (size_t k = 0; k < props.size(); ++k) {
            if (props[k].id == id) {
                return static_cast<int>(k);
            }
        }
        ADD_FAILURE() << "no props row of prop " << id;
        return 0;
    }
    // A row's buy button, tapped; then the count raised to count with the plus button.
    void openPanel(const char* scrollView, int row, int count)
    {
        // at() throws on a row that is not there instead of reading past the vector. The panel
        // opens with a count of 1, so the loop starts at 1: a count of 3 taps plus twice, and a
        // count of 1 not at all.
        tapOn(seek(rows(scrollView).at(static_cast<size_t>(row)), "Button_goumai"));
        for (int i = 1; i < count; ++i) {
            tapOn(shop, "Button_gmja01");
        }
    }
    std::string buyPanelText(const char* name) const { return text(shop, name); }
    bool tabLit(const char* tab) const
    {
        // A lit tab needs both signs, the highlighted button and its Image_126; a tab that is not
        // found counts as unlit.
        const Widget* button = seek(shop, tab);
        return button != nullptr && button->isHighlighted() && shown(seek(shop, tab), "Image_126");
    }

    // Not owned: the scene holds the shop, so after removeFromParent the pointer is stale until
    // open() sets it again.
    ShangDian* shop = nullptr;
};

TEST_F(ShangDianTest, EachShelfHoldsItsTableRowsOnTwoColumnSlotsAndTheDayDecides)
{
    // Prop 9 has three purchases left today. The test gives prop 5 no allowance and expects its
    // label to say the limit is reached, while prop 1 has no daily limit and hides the label.
    setAllowance(9, 3);
    player()->everydayType = 1;
    open();
    const std::vector<Widget*> props = rows("ScrollView_list1");
    ASSERT_EQ(props.size(), shop->getProps().size());
    ASSERT_EQ(props.size(), 7u);
    // Seven rows make four lines of 104 in a 330 high view: the slots rise by 86.
    EXPECT_EQ(props[0]->getPosition(), engine::Vec2(159.0f, 357.0f));
    // Two columns, at x 159 and 486, are filled from left to right, so rows 0 and 1 share a line.
    EXPECT_EQ(props[1]->getPosition(), engine::Vec2(486.0f, 357.0f));
    // Row 6 stands alone in the fourth line: 357 - 3 * 104 = 45, in the left column because its
    // index is even.
    EXPECT_EQ(props[6]->getPosition(), engine::Vec2(159.0f, 45.0f));
    EXPECT_EQ(text(props[0], "Label_name"), shop->getProps()[0].name);
    // The buy button carries its row's index as tag, which ties a tap to the right entry of the
    // list.
    EXPECT_EQ(seek(props[3], "Button_goumai")->getTag(), 3);
    const int coinRow = propRow(9);
    EXPECT_EQ(text(props[static_cast<size_t>(coinRow)], "Label_goumaishu"), "今日还可购买3次");
    EXPECT_FALSE(seek(props[static_cast<size_t>(propRow(1))], "Label_goumaishu")->isVisible());
    EXPECT_EQ(text(props[static_cast<size_t>(propRow(5))], "Label_goumaishu"), word("goumaicishudashangxian"));

    const std::vector<Widget*> foods = rows("ScrollView_list2");
    ASSERT_EQ(foods.size(), shop->getFoods().size());
    EXPECT_EQ(text(foods[0], "Label_shicai_fen"), std::to_string(shop->getFoods()[0].amount) + "份/次");
    // Four decorations make two lines of 127 (+45), less than the view: no rise.
    const std::vector<Widget*> decorations = rows("ScrollView_list3");
    ASSERT_EQ(decorations.size(), 4u);
    // Index 2 begins the second line, one line height of 127 below the first: 230 - 127 = 103.
    EXPECT_EQ(decorations[2]->getPosition(), engine::Vec2(159.0f, 103.0f));
    for (const decorationData& decoration : shop->getDecorations()) {
        EXPECT_EQ(decoration.zcname, "夏夜套装") << "day 1's set only";
    }
    EXPECT_EQ(text(shop, "Label_zcm01"), "夏夜套装");
    EXPECT_EQ(seek(shop, "Label_zcm01")->getPositionY(), 310.0f) << "the set's title stays above the first line";
    const decorationData& first = shop->getDecorations().front();
    EXPECT_EQ(text(decorations[0], "Label_yj"), "原价" + std::to_string(first.yuanjia));
    // The stars come from the table's quality column: a quality of 3 shows stars 1 to 3 and hides
    // 4 and 5. A missing cell would read as 0 and show none.
    const int quality = SXmlManage::getInstance()->getXml("xml/zhuangshi.xml")->getInt(first.id, "pinzhi", 0);
    for (int star = 1; star <= 5; ++star) {
        EXPECT_EQ(seek(decorations[0], "Image_xing" + std::to_string(star))->isVisible(), star <= quality) << star;
    }

    // The allowance label follows the settings every frame.
    setAllowance(9, 0);
    // The label is read through the row pointers taken before the change, so the shop has to
    // rewrite the text in place; a rebuilt shelf would leave these pointers behind.
    advance(0.1f);
    EXPECT_EQ(text(props[static_cast<size_t>(coinRow)], "Label_goumaishu"), word("goumaicishudashangxian"));
    drawScene("ShangDianTest.props.png");
}

TEST_F(ShangDianTest, AnotherDayShowsAnotherDecorationSet)
{
    // The day's type has to be set before open(), and type 2 brings a different set from the type
    // 1 used above.
    player()->everydayType = 2;
    open();
    ASSERT_FALSE(shop->getDecorations().empty());
    EXPECT_EQ(text(shop, "Label_zcm01"), "金秋套装");
    EXPECT_FALSE(text(shop, "Label_djs02").empty()) << "the time to the next set";
}

TEST_F(ShangDianTest, TabsAndSwipesSelectThePageAndSetPageShowsItAtOnce)
{
    open(true);
    auto* pages = dynamic_cast<engine::ui::PageView*>(seek(shop, "PageView_list"));
    ASSERT_NE(pages, nullptr);
    // The shop's own page number and the page view's index are kept apart, so both are checked
    // after each way of turning the page.
    EXPECT_EQ(shop->getPage(), 1);
    EXPECT_EQ(pages->getCurPageIndex(), 1) << "the food page at once";
    EXPECT_TRUE(tabLit("Button_sdsc01"));
    EXPECT_FALSE(tabLit("Button_sddj01"));
    drawScene("ShangDianTest.food.png");

    tapOn(shop, "Button_sdzs01");
    // A tab turns the page with an animation, so the index is read after it has had time to run.
    advance(0.3f);
    EXPECT_EQ(shop->getPage(), 2);
    EXPECT_EQ(pages->getCurPageIndex(), 2);
    EXPECT_TRUE(tabLit("Button_sdzs01"));
    EXPECT_FALSE(tabLit("Button_sdsc01"));
    drawScene("ShangDianTest.decorations.png");

    // A swipe to the right turns back to the food page and lights its tab.
    const engine::Vec2 from(300.0f, 200.0f);
    touch(engine::EventTouch::Phase::BEGAN, from);
    // Ten moves of 30 carry the finger 300 to the right, from x 300 to 600, as a drag made of many
    // small moves and not one jump.
    for (int step = 1; step <= 10; ++step) {
        touch(engine::EventTouch::Phase::MOVED, from + engine::Vec2(30.0f * step, 0.0f));
    }
    touch(engine::EventTouch::Phase::ENDED, from + engine::Vec2(300.0f, 0.0f));
    advance(0.0f);
    // Half a second in steps of one frame lets the pages glide to rest before the index is read.
    for (int frame = 0; frame < 30; ++frame) {
        advance(1.0f / 60.0f);
    }
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    EXPECT_EQ(shop->getPage(), 1);
    EXPECT_TRUE(tabLit("Button_sdsc01"));
}

// The window loses focus mid-drag on a row's buy button: the system cancels the touch. The
// shelf and the pages end the drag as after a release, instead of staying where the
// finger left them until the next touch.
TEST_F(ShangDianTest, ACancelledDragOnARowLetsTheShelfAndThePagesSettle)
{
    // step is applied ten times, so the first case pulls 100 down and the second swipes 215 to the
    // left. page is the one expected at rest: the long swipe still turns to page 1 although no
    // release came.
    const struct {
        const char* name;
        engine::Vec2 step; // ten of them
        int page;
    } cases[] = {
        {"pulled down past the top of the shelf", engine::Vec2(0, -10), 0},
        {"swiped a third of the way to the food page", engine::Vec2(-21.5f, 0), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        auto* pages = dynamic_cast<engine::ui::PageView*>(seek(shop, "PageView_list"));
        auto* shelf = dynamic_cast<engine::ui::ScrollView*>(seek(shop, "ScrollView_list1"));
        ASSERT_NE(pages, nullptr);
        ASSERT_NE(shelf, nullptr);
        ASSERT_EQ(pages->getCurPageIndex(), 0);
        // The places at rest are noted before the touch, because settling means coming back to
        // exactly these.
        const engine::Vec2 shelfAt = shelf->getInnerContainer()->getPosition();
        const float pageAt = pages->getPage(0)->getPositionX();
        Widget* buy = seek(rows("ScrollView_list1").at(0), "Button_goumai");
        ASSERT_NE(buy, nullptr);
        // The drag starts at the middle of a buy button, so the touch begins on a child widget and
        // has to reach the shelf and the pages from there.
        const engine::Vec2 from = buy->convertToWorldSpace(
            engine::Vec2(buy->getContentSize().width / 2.0f, buy->getContentSize().height / 2.0f));
        touch(engine::EventTouch::Phase::BEGAN, from);
        for (int step = 1; step <= 10; ++step) {
            advance(1.0f / 60.0f);
            touch(engine::EventTouch::Phase::MOVED, from + c.step * static_cast<float>(step));
        }
        const float shelfMoved = shelf->getInnerContainer()->getPositionY() - shelfAt.y;
        const float pagesMoved = pages->getPage(0)->getPositionX() - pageAt;
        // This proves that the drag took hold: had neither the shelf nor the pages moved by more
        // than 50, the checks after the cancel would pass without testing anything.
        ASSERT_GT(std::max(std::fabs(shelfMoved), std::fabs(pagesMoved)), 50.0f);
        touch(engine::EventTouch::Phase::CANCELLED, from + c.step * 10.0f);
        advance(0.0f);
        // The second argument is the number of steps: thirty frames, half a second, for the bounce
        // or the page turn.
        advance(1.0f / 60.0f, 30);
        EXPECT_FLOAT_EQ(shelf->getInnerContainer()->getPositionY(), shelfAt.y);
        EXPECT_EQ(pages->getCurPageIndex(), c.page);
        // The page at rest stands where page 0 stood at the start, so the same x serves for both
        // cases.
        EXPECT_FLOAT_EQ(pages->getPage(c.page)->getPositionX(), pageAt);
        EXPECT_EQ(shop->getPage(), c.page);
        // The next case opens a fresh shop, and only<ShangDian>() in open() expects to find a
        // single one.
        shop->removeFromParent();
        advance(0.0f);
    }
}

TEST_F(ShangDianTest, TheCountStaysWithinOneAndItsMaximum)
{
    // The allowance of 2 is the smaller bound here. Four taps on plus from a count of 1 would make
    // 5, but the count stops at 2.
    setAllowance(9, 2);
    open();
    openPanel("ScrollView_list1", propRow(9), 1);
    EXPECT_TRUE(shown(shop, "Panel_sdgm"));
    tapOn(shop, "Button_gmj01");
    EXPECT_EQ(shop->getCount(), 1) << "minus at 1";
    for (int i = 0; i < 4; ++i) {
        tapOn(shop, "Button_gmja01");
    }
    EXPECT_EQ(shop->getCount(), 2) << "two coin bags left today";
    EXPECT_EQ(buyPanelText("AtlasLabel_gmsm01"), "2");
    // The panel shows the total, not the price of one: count times the row's price.
    EXPECT_EQ(buyPanelText("AtlasLabel_gmhd01"), std::to_string(2 * shop->getProps()[propRow(9)].price));
    EXPECT_EQ(buyPanelText("Label_gmsxcs001"), "今日还可购买2次");
    EXPECT_EQ(buyPanelText("Label_danwei01"), "个");
    tapOn(shop, "Button_goumaiguanbi");
    EXPECT_FALSE(shown(shop, "Panel_sdgm"));

    // Prop 1 has no daily allowance, so kMaxCount alone bounds the count; asking for 120 taps plus
    // often enough to run into it.
    openPanel("ScrollView_list1", propRow(1), 120);
    EXPECT_EQ(shop->getCount(), ShangDian::kMaxCount);
    EXPECT_FALSE(shown(shop, "Label_gmsxcs001"));
}

TEST_F(ShangDianTest, PurchasesChargeAndGrantInOneStepOrChangeNothing)
{
    // One purchase with its state before and after. row and value are functions because the row
    // can be looked up only in an open shop and the stock must be read after the purchase.
    struct Case {
        const char* what;
        std::function<void()> before;
        const char* shelf;
        std::function<int()> row;
        int count;
        int diamonds;
        std::function<int()> value; // what the purchase grants, read back
        int valueAfter;
        int diamondsAfter;
        const char* prompt;
    };
    const int food = 0; // the first food row
    const int foodType = 3;
    // The sums follow from the table's prices: three bags at 20 diamonds use up 60 and add 3 *
    // 20000 coins to 100. A stock limit is tested before the purchase and not on its result, so 98
    // props may grow by 5 to 103, while 99 props or 9999 of a food refuse even one. Two portions
    // of ten slices cost 8 and give 20.
    const Case cases[] = {
        {"three coin bags", [this] { setAllowance(9, 3); setCoins(100); }, "ScrollView_list1",
            [this] { return propRow(9); }, 3, 60, [this] { return player()->getJinbi(); }, 60100, 0,
            "goumaichenggong"},
        {"a prop at 98 takes 5 more", [this] { setStock(1, 98); }, "ScrollView_list1", [this] { return propRow(1); }, 5,
            50, [this] { return player()->getDaoju(1); }, 103, 0, "goumaichenggong"},
        {"a prop at 99 is full", [this] { setStock(1, 99); }, "ScrollView_list1", [this] { return propRow(1); }, 1, 50,
            [this] { return player()->getDaoju(1); }, 99, 50, "daojuyiman"},
        {"one diamond short", [this] { setStock(2, 0); }, "ScrollView_list1", [this] { return propRow(2); }, 2, 9,
            [this] { return player()->getDaoju(2); }, 0, 9, "zuanshibuzu"},
        {"ten meat slices twice", [this] { player()->addShicai(foodType, -player()->getCailiaoList()[3].num); },
            "ScrollView_list2", [] { return food; }, 2, 8, [this] { return player()->getCailiaoList()[3].num; }, 20, 0,
            "goumaichenggong"},
        {"food at 9999 is full", [this] { player()->addShicai(foodType, 9999 - player()->getCailiaoList()[3].num); },
            "ScrollView_list2", [] { return food; }, 1, 8, [this] { return player()->getCailiaoList()[3].num; }, 9999,
            8, "daojuyiman"},
    };
    // The food cases prepare and read the stock of type 3, so they make sense only if the table's
    // row 1 still sells that type.
    ASSERT_EQ(SXmlManage::getInstance()->getXml("xml/sdFoodmaterial.xml")->getInt(1, "type", 0), foodType);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        setDiamonds(c.diamonds);
        open();
        // The row's buy button is tapped on the screen, so its page has to be the one shown first.
        shop->setPage(std::string(c.shelf) == "ScrollView_list2" ? 1 : 0);
        openPanel(c.shelf, c.row(), c.count);
        // With another count the expected sums below would mean nothing, so the test stops here.
        ASSERT_EQ(shop->getCount(), c.count);
        tapOn(shop, "Button_shgm03");
        EXPECT_EQ(c.value(), c.valueAfter);
        EXPECT_EQ(player()->getZuanshi(), c.diamondsAfter);
        EXPECT_EQ(prompted(root), word(c.prompt));
        // A purchase that lacks diamonds differs from the others: the panel stays for another try,
        // and the gift layer comes up above it.
        const bool short_ = std::string(c.prompt) == "zuanshibuzu";
        EXPECT_EQ(shown(shop, "Panel_sdgm"), short_) << "the panel stays open only when diamonds are short";
        if (short_) {
            auto* gift = dynamic_cast<ShouChongLiBaoLayer*>(root->getChildByName(GameScene::kLibaoName));
            ASSERT_NE(gift, nullptr);
            EXPECT_EQ(gift->getLocalZOrder(), GameScene::kZLibaoTop);
            EXPECT_TRUE(shown(gift, "Image_zsbz"));
            EXPECT_FALSE(shown(gift, "Image_sclb"));
            // The gift layer hangs on the root and not on the shop, so removing the shop would not
            // take it away.
            root->removeLibao();
        }
        shop->removeFromParent();
        // The prompt of this case is cleared so that the next one does not read it as its own.
        nextPrompt();
    }
    // The first case alone buys prop 9; the cases after it must not touch its allowance.
    EXPECT_EQ(allowance(9), 0) << "three bags took the day's three";
}

TEST_F(ShangDianTest, ADecorationRentsForDaysTimesTheCount)
{
    player()->everydayType = 0;
    setDiamonds(100);
    open();
    shop->setPage(2);
    const decorationData& decoration = shop->getDecorations().front();
    // Rent is added to the time already left, so that time is read before the purchase.
    const int before = player()->getZhuangshi(decoration.id).secs;
    openPanel("ScrollView_list3", 0, 2);
    EXPECT_EQ(buyPanelText("Label_danwei01"), "天");
    tapOn(shop, "Button_shgm03");
    EXPECT_EQ(player()->getZuanshi(), 100 - 2 * decoration.price);
    // One unit is decoration.time days of 86400 seconds: a decoration of 3 days bought twice would
    // add 3 * 2 * 86400 = 518400 seconds.
    EXPECT_EQ(player()->getZhuangshi(decoration.id).secs, before + decoration.time * 2 * 86400);
    EXPECT_FALSE(shown(shop, "Panel_sdgm"));
}

TEST_F(ShangDianTest, AnAllowanceUsedUpOpensNoPanel)
{
    setAllowance(5, 0);
    setDiamonds(500);
    open();
    // A count of 1 makes openPanel tap the buy button alone, since no panel with a plus button is
    // expected.
    openPanel("ScrollView_list1", propRow(5), 1);
    EXPECT_FALSE(shown(shop, "Panel_sdgm"));
    EXPECT_EQ(prompted(root), word("goumaicishudashangxian"));
    // With 500 diamonds the purse cannot be the reason for the refusal.
    EXPECT_EQ(player()->getZuanshi(), 500);
}

TEST_F(ShangDianTest, ARowNamingNothingTheGameKnowsIsNotSold)
{
    // Both rows are well formed and cost 1 with 10 diamonds at hand, so the unknown ids 42 and
    // 9999 are what keeps them from being sold.
    const std::string props = "<RECORDS><RECORD id=\"42\" name=\"?\" buyrestrictions=\"0\" price=\"1\" "
                              "icon=\"daoju201.png\"/></RECORDS>";
    const std::string decorations = "<RECORDS><RECORD id=\"9999\" everydaytype=\"0\" name=\"?\" time=\"3\" "
                                    "price=\"1\" icon=\"shangdian/zs2001.png\"/></RECORDS>";
    SXmlManage* tables = SXmlManage::getInstance();
    // The tables are replaced before open(), because the shop fills its shelves from them.
    ASSERT_TRUE(tables->getXml("xml/sdProp.xml")->parse(
        reinterpret_cast<const unsigned char*>(props.data()), props.size()));
    ASSERT_TRUE(tables->getXml("xml/sdDecoration.xml")->parse(
        reinterpret_cast<const unsigned char*>(decorations.data()), decorations.size()));
    player()->everydayType = 0;
    setDiamonds(10);
    open();
    openPanel("ScrollView_list1", 0, 1);
    // The confirm button is tapped whether or not a panel came up; what counts is that no diamonds
    // leave.
    tapOn(shop, "Button_shgm03");
    shop->setPage(2);
    renderFrame(scene);
    openPanel("ScrollView_list3", 0, 1);
    tapOn(shop, "Button_shgm03");
    EXPECT_EQ(player()->getZuanshi(), 10);
}

// A price cell that holds no whole number of diamonds (empty, blank, words, negative,
// 0) is no price of 0: the row shows without its price and buy button, and nothing sells
// it, not even the buy panel a level opens on it; the log names the cell.
TEST_F(ShangDianTest, ARowWhosePriceCannotBeReadIsNotSold)
{
    // These become props 1 to 5, and the row with a proper price after them becomes prop 6.
    const char* const unreadable[] = {"", "   ", "free", "-2", "0"};
    std::string props = "<RECORDS>";
    int id = 1;
    for (const char* price : unreadable) {
        props += "<RECORD id=\"" + std::to_string(id) + "\" name=\"p\" buyrestrictions=\"0\" price=\"" + price
            + "\" icon=\"daoju201.png\"/>";
        ++id;
    }
    props += "<RECORD id=\"" + std::to_string(id)
        + "\" name=\"b\" buyrestrictions=\"0\" price=\"3\" "
          "icon=\"daoju202.png\"/></RECORDS>";
    const int soldId = id;
    ASSERT_TRUE(SXmlManage::getInstance()->getXml("xml/sdProp.xml")->parse(
        reinterpret_cast<const unsigned char*>(props.data()), props.size()));
    setDiamonds(10);
    // An empty stock rules out a refusal because the prop is full, and lets a single sale show as
    // a 1.
    for (int prop = 1; prop <= soldId; ++prop) {
        setStock(prop, 0);
    }
    // The capture has to exist before open(), as the messages are written while the shop reads its
    // rows.
    testsupport::LogCapture log;
    open();
    const std::vector<Widget*> shelf = rows("ScrollView_list1");
    // The rows without a price stay on the shelf, so five of them and the priced one make six.
    ASSERT_EQ(shelf.size(), std::size(unreadable) + 1);
    for (size_t k = 0; k < std::size(unreadable); ++k) {
        SCOPED_TRACE("price \"" + std::string(unreadable[k]) + "\"");
        const int prop = static_cast<int>(k) + 1;
        EXPECT_TRUE(log.contains("data table xml/sdProp.xml, row " + std::to_string(prop) + ", column price: \""
            + unreadable[k] + "\" is no price (a whole number from 1 to 10000000); it is not sold"));
        // The list holds a marker in place of a price, so that such a row cannot pass for one that
        // costs nothing.
        EXPECT_EQ(shop->getProps()[k].price, SXml::kNoPrice);
        EXPECT_FALSE(shown(shelf[k], "Button_goumai"));
        EXPECT_EQ(text(shelf[k], "AtlasLabel_jiage"), "");
    }
    EXPECT_TRUE(shown(shelf.back(), "Button_goumai"));
    EXPECT_EQ(text(shelf.back(), "AtlasLabel_jiage"), "3");
    // The level's buy panel opens on a row by its index, whatever the shelf shows.
    for (size_t k = 0; k < std::size(unreadable); ++k) {
        SCOPED_TRACE("price \"" + std::string(unreadable[k]) + "\"");
        const int prop = static_cast<int>(k) + 1;
        // Opening the panel directly passes by the hidden buy button, so the refusal has to come
        // from the purchase itself.
        shop->showGouMai(static_cast<int>(k));
        EXPECT_EQ(text(shop, "AtlasLabel_gmhd01"), "");
        tapOn(shop, "Button_shgm03");
        EXPECT_EQ(player()->getZuanshi(), 10);
        EXPECT_EQ(player()->getDaoju(prop), 0);
    }
    shop->showGouMai(static_cast<int>(std::size(unreadable)));
    tapOn(shop, "Button_shgm03");
    // 10 - 3 = 7: the refusals before it leave nothing behind that would block a proper row.
    EXPECT_EQ(player()->getZuanshi(), 7) << "the row after them sells at its price";
    EXPECT_EQ(player()->getDaoju(soldId), 1);
}

TEST_F(ShangDianTest, CloseShrinksTheShopBackAndTakesItAway)
{
    open();
    EXPECT_TRUE(shown(shop, "Button_guanbi")) << "shown once the shop has popped in";
    tapOn(shop, "Button_guanbi");
    advance(0.0f);
    // After 0.1 of the 0.25 seconds the scale must lie between its ends: this shows that the shop
    // shrinks and does not just vanish, and that it is still there meanwhile.
    advance(0.1f);
    const float scale = seek(shop, "Panel_sd03")->getScale();
    EXPECT_TRUE(scale > 0.1f && scale < 1.0f) << scale;
    EXPECT_NE(only<ShangDian>(), nullptr);
    advance(0.15f);
    EXPECT_EQ(only<ShangDian>(), nullptr);
}

} // namespace
