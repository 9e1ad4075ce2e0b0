/*
 * Opens the recipe book through the root layer and checks its three tabs: dish cards, customer
 * figures and help. The tests tap by calling the book's own callback with an ENDED event, then
 * read visibility, label text and page numbers back by widget name. Tests that depend on the
 * dishes first replace the shared list allCaipu, and only then open the book. Timed changes are
 * checked by stepping frames with advance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/data/NPCManage.h"
#include "game/screens/social/ShiPuLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

class ShiPuLayerTest : public RootLayerTest {
protected:
    void TearDown() override
    {
        // The dish list is global and outlives the fixture, so a cut or edited list must not reach
        // the next test.
        allCaipu.clear();
        RootLayerTest::TearDown();
    }
    // The game's dish list cut to its first count dishes.
    static void useDishes(size_t count)
    {
        // Loading the full list afresh lets a test call this twice with a growing count, such as 1
        // and then 4.
        allCaipu = caipuData::loadAll();
        // Without this check resize could lengthen a short list with blank dishes.
        ASSERT_GE(allCaipu.size(), count);
        allCaipu.resize(count);
    }
    ShiPuLayer* open(int tab)
    {
        root->showShiPu(tab);
        return root->getShiPuLayer();
    }
    Widget* seek(const std::string& name) const
    {
        // A node that is no Widget gives null, just like a name that is not found.
        return dynamic_cast<Widget*>(find(root->getShiPuLayer(), name));
    }
    bool shown(const std::string& name) const
    {
        const Widget* widget = seek(name);
        // A missing widget counts as hidden, so a false answer does not prove that the widget
        // exists.
        return widget != nullptr && widget->isVisible();
    }
    // The callback is called directly, without a hit test, so a tap also reaches a hidden button.
    // The checks for no paging past the last page and none on the help page depend on that.
    void tap(const std::string& name) { root->getShiPuLayer()->menuCallBack(seek(name), Widget::TouchEventType::ENDED); }
    bool selected(const std::string& name) const
    {
        const auto* box = dynamic_cast<const engine::ui::CheckBox*>(seek(name));
        return box != nullptr && box->getSelectedState();
    }
    // The figures standing in customer slot s.
    std::vector<editor::Armature*> figures(int slot) const
    {
        std::vector<editor::Armature*> found;
        // The figure stands beside the slot's picture under the same parent, so the search goes
        // through the picture's siblings. The result is a list so that a figure left behind by
        // paging shows up as a second entry.
        const Widget* picture = seek("Image_guke_" + std::to_string(slot) + "_2");
        for (engine::Node* child : picture->getParent()->getChildren()) {
            if (child->getTag() == ShiPuLayer::kFigureTag) {
                if (auto* figure = dynamic_cast<editor::Armature*>(child)) {
                    found.push_back(figure);
                }
            }
        }
        return found;
    }
};

TEST_F(ShiPuLayerTest, NineDishesMakeThreePagesAndTheArrowsFollowThePage)
{
    // With four dishes a page, nine need three pages: 4 + 4 + 1.
    useDishes(9);
    ShiPuLayer* book = open(1);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->getLocalZOrder(), 3);
    EXPECT_EQ(book->getCaipuPages(), 3);
    EXPECT_FALSE(shown("Button_zuo"));
    EXPECT_TRUE(shown("Button_you"));
    EXPECT_TRUE(shown("Panel_caipu"));
    EXPECT_FALSE(shown("Panel_guke"));
    EXPECT_EQ(text(book, "Label_1_4"), allCaipu[0].name);

    // Page 2 starts at index 4, the fifth dish.
    tap("Button_you");
    EXPECT_TRUE(shown("Button_zuo"));
    EXPECT_EQ(text(book, "Label_1_4"), allCaipu[4].name);
    // The first tap reaches page 3, the second must change nothing.
    tap("Button_you");
    tap("Button_you");
    EXPECT_EQ(book->getCaipuPage(), 3) << "no page past the last";
    EXPECT_FALSE(shown("Button_you"));
    EXPECT_TRUE(shown("Panel_1_2"));
    // Page 3 starts at index 8 and holds one dish, so slots 2 to 4 have none to show.
    EXPECT_EQ(text(book, "Label_1_4"), allCaipu[8].name);
    for (int slot = 2; slot <= 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(shown("Panel_" + std::to_string(slot) + "_2"));
        EXPECT_TRUE(shown("Panel_" + std::to_string(slot) + "_3"));
        EXPECT_EQ(text(book, "Label_" + std::to_string(slot) + "_14"), "敬请期待") << "the layout's card";
    }
    // Three taps from page 3 go to 2, then 1, and the third must stay there.
    tap("Button_zuo");
    tap("Button_zuo");
    tap("Button_zuo");
    EXPECT_EQ(book->getCaipuPage(), 1);
    EXPECT_FALSE(shown("Button_zuo"));
    EXPECT_TRUE(shown("Button_you"));
}

TEST_F(ShiPuLayerTest, WithFourDishesOrFewerNeitherArrowShows)
{
    // One and four are the two ends of what fits on a single page.
    for (size_t count : {1u, 4u}) {
        SCOPED_TRACE(count);
        useDishes(count);
        ShiPuLayer* book = open(1);
        ASSERT_NE(book, nullptr);
        EXPECT_FALSE(shown("Button_zuo"));
        EXPECT_FALSE(shown("Button_you"));
        // The book goes before the next pass, which opens one on its own dish list.
        book->removeFromParent();
    }
}

TEST_F(ShiPuLayerTest, ADishCardShowsItsPotSidesAndPriceAndADishToBuyItsCost)
{
    useDishes(2);
    // A purchase price makes the second dish one still to buy: its card is Panel_2_3 instead of
    // Panel_2_2 and shows the cost as X30.
    allCaipu[1].goumaijiage = 30;
    ShiPuLayer* book = open(1);
    ASSERT_NE(book, nullptr);
    const caipuData& dish = allCaipu[0];
    ASSERT_FALSE(dish.sideIngredients.empty());
    EXPECT_TRUE(shown("Panel_1_2"));
    EXPECT_FALSE(shown("Panel_1_3"));
    EXPECT_EQ(text(book, "Label_1_7"), "售价：" + std::to_string(dish.price));
    for (int j = 0; j < 4; ++j) {
        // Pictures 10 to 13 stand for up to four sides. With two sides, 10 and 11 show while 12
        // and 13 stay hidden.
        EXPECT_EQ(shown("Image_1_" + std::to_string(10 + j)), j < static_cast<int>(dish.sideIngredients.size())) << j;
    }
    EXPECT_FALSE(shown("Panel_2_2"));
    EXPECT_TRUE(shown("Panel_2_3"));
    EXPECT_EQ(text(book, "Label_2_14"), allCaipu[1].name);
    EXPECT_EQ(text(book, "Label_2_17"), "售价：" + std::to_string(allCaipu[1].price));
    EXPECT_EQ(text(book, "Label_2_18"), "X30");
    advance(0.0f);
    advance(0.3f);
    drawScene("ShiPuLayerTest.recipes.png");
}

TEST_F(ShiPuLayerTest, PagingTheCustomersKeepsOneStillFigurePerSlot)
{
    ShiPuLayer* book = open(2);
    ASSERT_NE(book, nullptr);
    const std::vector<NPCData>& kinds = NPCManage::getInstance()->getAllKinds();
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_TRUE(shown("Panel_guke"));
    EXPECT_FALSE(shown("Panel_caipu"));
    EXPECT_FALSE(shown("Button_zuo"));
    // Forward, back and forward again fills the slots several times and ends on page 2, so a
    // figure that was not removed would be counted below.
    tap("Button_you");
    tap("Button_zuo");
    tap("Button_you");
    EXPECT_EQ(book->getGukePage(), 2);
    EXPECT_EQ(book->getCaipuPage(), 1) << "the recipe page stays";
    for (int slot = 1; slot <= 2; ++slot) {
        SCOPED_TRACE(slot);
        const std::vector<editor::Armature*> standing = figures(slot);
        ASSERT_EQ(standing.size(), 1u);
        EXPECT_TRUE(standing[0]->getAnimation()->isPause());
        EXPECT_FALSE(shown("Image_guke_" + std::to_string(slot) + "_2"));
        // Two customers share a page, so page 2 holds index 2 in slot 1 and index 3 in slot 2.
        const NPCData& kind = kinds[static_cast<size_t>(1 + slot)];
        EXPECT_EQ(text(book, "Label_guke_" + std::to_string(slot) + "_1"), kind.name);
        EXPECT_EQ(standing[0]->getAnimation()->getCurrentMovementID(), kind.image + "01");
    }
    advance(0.0f);
    advance(0.3f);
    drawScene("ShiPuLayerTest.customers.png");
}

TEST_F(ShiPuLayerTest, AThreeCourseGuestStandsInItsFirstCoursePose)
{
    ShiPuLayer* book = open(2);
    ASSERT_NE(book, nullptr);
    const std::vector<NPCData>& kinds = NPCManage::getInstance()->getAllKinds();
    size_t index = 0;
    while (index < kinds.size() && kinds[index].leixing != 2) {
        ++index;
    }
    ASSERT_LT(index, kinds.size()) << "the data has a three-course guest";
    // Index 5, for example, needs two taps to reach page 3 and then stands in slot 5 % 2 + 1 = 2.
    for (size_t page = 0; page < index / 2; ++page) {
        tap("Button_you");
    }
    const int slot = static_cast<int>(index % 2) + 1;
    const std::vector<editor::Armature*> standing = figures(slot);
    ASSERT_EQ(standing.size(), 1u);
    // This kind's pose name ends in 0_01, where the guests of the paging test have 01.
    EXPECT_EQ(standing[0]->getAnimation()->getCurrentMovementID(), kinds[index].image + "0_01");
}

TEST_F(ShiPuLayerTest, HelpFromTheStartScreenShowsOnlyTheHelpPageThenSelectsItsTab)
{
    ShiPuLayer* book = open(3);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(shown("Panel_bangzhu"));
    for (const char* hidden : {"Panel_caipu", "Panel_guke", "Button_zuo", "Button_you"}) {
        EXPECT_FALSE(shown(hidden)) << hidden;
    }
    tap("Button_you");
    EXPECT_EQ(book->getCaipuPage(), 1) << "no paging on the help page";
    EXPECT_FALSE(selected("CheckBox_danxuan_3"));
    // The tab's check box is selected with a delay: not yet after 0.05 s, but by 0.11 s.
    advance(0.0f);
    advance(0.05f);
    EXPECT_FALSE(selected("CheckBox_danxuan_3"));
    advance(0.06f);
    EXPECT_TRUE(selected("CheckBox_danxuan_3"));
    EXPECT_FALSE(selected("CheckBox_danxuan_1"));

    tap("CheckBox_danxuan_2");
    EXPECT_EQ(book->getTab(), 2);
    EXPECT_FALSE(shown("Panel_bangzhu"));
    EXPECT_TRUE(shown("Panel_guke"));
}

TEST_F(ShiPuLayerTest, TheHalvesCloseInAndClosingWithoutALevelTakesTheBookAway)
{
    ShiPuLayer* book = open(3);
    ASSERT_NE(book, nullptr);
    Widget* cover = seek("Panel_shipu_2");
    Widget* pages = seek("Panel_shipu_3");
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(pages, nullptr);
    // The halves start 500 above and 500 below their place and meet at 0 within 0.3 s.
    EXPECT_FLOAT_EQ(cover->getPositionY(), 500.0f);
    EXPECT_FLOAT_EQ(pages->getPositionY(), -500.0f);
    advance(0.0f);
    advance(0.3f);
    EXPECT_FLOAT_EQ(cover->getPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(pages->getPositionY(), 0.0f);
    drawScene("ShiPuLayerTest.help.png");

    // Closing hides the book at once and the next frame takes it off the root, so book is not read
    // after that frame.
    tap("Button_guanbi");
    EXPECT_FALSE(book->isVisible());
    advance(0.0f);
    EXPECT_TRUE(children<ShiPuLayer>().empty());
    EXPECT_EQ(root->getShiPuLayer(), nullptr);
}

} // namespace
