/*
 * Builds list widgets in a scene, pushes plain rows into them and checks the margins, positions,
 * container size and events that come out. Geometry is read after layOut, because margins and the
 * container's size are settled at a refresh and not at the push. Touch cases go through the scroll
 * fixture, whose drag() runs a frame before each move, while the listener set in list() writes
 * what it hears into itemEvents. That vector lasts for a whole test, so its content has to be
 * cleared between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/ListView.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/widgets/ScrollFixture.h"

namespace {

using engine::ui::Layout;
using engine::ui::LinearLayoutParameter;
using engine::ui::ListView;
using engine::ui::Margin;
using Direction = engine::ui::ScrollView::Direction;
using Gravity = ListView::Gravity;
using LinearGravity = LinearLayoutParameter::LinearGravity;
using widgettest::Phase;
using widgettest::Size;
using widgettest::Vec2;
using widgettest::Widget;

class ListViewTest : public widgettest::ScrollFixture {
protected:
    // A 200 x 100 list with its lower-left corner at (100, 100) in the scene.
    ListView* list(Direction direction = Direction::VERTICAL)
    {
        ListView* view = ListView::create();
        view->setContentSize(Size(200, 100));
        view->setPosition(Vec2(100, 100));
        view->setDirection(direction);
        scene->addChild(view);
        view->addEventListener([this](engine::Ref*, ListView::EventType type) {
            itemEvents.emplace_back(type == ListView::EventType::ON_SELECTED_ITEM_START ? "START" : "END");
        });
        return view;
    }

    static Widget* row(float width, float height, const std::string& name = "")
    {
        Widget* item = Widget::create();
        item->ignoreContentAdaptWithSize(false);
        item->setContentSize(Size(width, height));
        item->setTouchEnabled(true);
        item->setName(name);
        return item;
    }

    // What the next draw does first: the list refreshes, then its container places the items.
    static void layOut(ListView* view)
    {
        // The refresh has to come first: it sets the margins and the container's size, from which
        // the container then works out the item positions. Swapped, the items would be placed by
        // the margins of the time before.
        view->doLayout();
        view->getInnerContainer()->doLayout();
    }

    // The item needs a layout parameter by now, which pushing it into a list gives it; a bare
    // row() must not be passed. The same holds for gravityOf, whose unchecked cast also needs that
    // parameter to be a linear one.
    static const Margin& marginOf(const Widget* item) { return item->getLayoutParameter()->getMargin(); }
    static LinearGravity gravityOf(const Widget* item)
    {
        return static_cast<const LinearLayoutParameter*>(item->getLayoutParameter())->getGravity();
    }

    std::vector<std::string> itemEvents;
};

TEST_F(ListViewTest, ItemsStackWithTheirMarginsAndTheContainerFitsThem)
{
    ListView* view = list();
    view->setItemsMargin(10);
    for (float height : {30.0f, 40.0f, 50.0f}) {
        view->pushBackCustomItem(row(180, height));
    }
    layOut(view);
    // The heights 30 + 40 + 50 and two gaps of 10 give 140. The width stays the view's 200
    // although the rows are 180 wide.
    EXPECT_TRUE(view->getInnerContainerSize().equals(Size(200, 140)));
    const std::vector<float> tops = {0, 10, 10};
    // Measured upwards from the container's bottom: the first row hangs from 140, so its centre is
    // 140 - 15 = 125; the next begins 10 below it at 100 and centres at 80; the last begins at 50
    // and centres at 25.
    const std::vector<float> centres = {125, 80, 25};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Widget* item = view->getItem(static_cast<ptrdiff_t>(i));
        EXPECT_EQ(item->getLocalZOrder(), static_cast<int>(i));
        EXPECT_EQ(marginOf(item).top, tops[i]);
        EXPECT_FLOAT_EQ(item->getPositionY(), centres[i]);
    }
    // The list shows its first item at its top.
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getTopBoundary(), 100);
}

TEST_F(ListViewTest, TheListGravityLinesItemsUpAcrossTheList)
{
    // The item is smaller than the list both ways, so the container keeps 200 x 100 and the
    // centres follow from half the item: 20 at the left, 200 - 20 = 180 at the right, 100 - 10 =
    // 90 at the top and 10 at the bottom.
    const struct {
        Direction direction;
        Gravity gravity;
        LinearGravity itemGravity;
        Vec2 centre; // of a 40 x 20 item in a 200 x 100 list
    } cases[] = {
        {Direction::VERTICAL, Gravity::LEFT, LinearGravity::LEFT, Vec2(20, 90)},
        {Direction::VERTICAL, Gravity::RIGHT, LinearGravity::RIGHT, Vec2(180, 90)},
        {Direction::VERTICAL, Gravity::CENTER_HORIZONTAL, LinearGravity::CENTER_HORIZONTAL, Vec2(100, 90)},
        // A gravity of the other direction leaves the item's own.
        {Direction::VERTICAL, Gravity::BOTTOM, LinearGravity::NONE, Vec2(20, 90)},
        {Direction::HORIZONTAL, Gravity::TOP, LinearGravity::TOP, Vec2(20, 90)},
        {Direction::HORIZONTAL, Gravity::BOTTOM, LinearGravity::BOTTOM, Vec2(20, 10)},
        {Direction::HORIZONTAL, Gravity::CENTER_VERTICAL, LinearGravity::CENTER_VERTICAL, Vec2(20, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        ListView* view = list(c.direction);
        view->setGravity(c.gravity);
        Widget* item = row(40, 20);
        view->pushBackCustomItem(item);
        layOut(view);
        EXPECT_EQ(gravityOf(item), c.itemGravity);
        EXPECT_EQ(item->getPosition(), c.centre);
        view->removeFromParent();
    }
}

TEST_F(ListViewTest, AHorizontalListFitsItsContainerToTheItemWidths)
{
    ListView* view = list(Direction::HORIZONTAL);
    EXPECT_EQ(view->getInnerContainer()->getLayoutType(), Layout::Type::HORIZONTAL);
    view->setItemsMargin(5);
    for (float width : {100.0f, 120.0f, 60.0f}) {
        view->pushBackCustomItem(row(width, 80));
    }
    layOut(view);
    // 100 + 120 + 60 and two gaps of 5 make 290; the height is lifted from the rows' 80 to the
    // view's 100.
    EXPECT_TRUE(view->getInnerContainerSize().equals(Size(290, 100)));
    EXPECT_EQ(marginOf(view->getItem(0)).left, 0);
    EXPECT_EQ(marginOf(view->getItem(2)).left, 5);
    EXPECT_FLOAT_EQ(view->getItem(2)->getLeftBoundary(), 230);
}

TEST_F(ListViewTest, AnEmptyListShowsAContainerOfItsOwnSize)
{
    ListView* view = list();
    view->setItemsMargin(25);
    // With no items there are no gaps to count, so the margin of 25 must leave no trace in the
    // size.
    layOut(view);
    EXPECT_TRUE(view->getInnerContainerSize().equals(Size(200, 100)));
}

TEST_F(ListViewTest, TheFirstItemLosesItsMarginAtTheNextRefresh)
{
    ListView* view = list();
    view->setItemsMargin(10);
    Widget* first = row(180, 30);
    view->pushBackCustomItem(first);
    // It was not listed yet when its parameter was made.
    EXPECT_EQ(marginOf(first).top, 10);
    layOut(view);
    EXPECT_EQ(marginOf(first).top, 0);
}

TEST_F(ListViewTest, OnlyChangedSettingsRefreshTheList)
{
    ListView* view = list();
    view->setItemsMargin(10);
    view->setGravity(Gravity::LEFT);
    Widget* item = row(180, 30);
    view->pushBackCustomItem(item);
    view->pushBackCustomItem(row(180, 40));
    layOut(view);
    EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, 100);
    // A taller item alone asks for nothing; the same settings again neither.
    item->setContentSize(Size(180, 90));
    // Had one of these calls asked for a refresh, the height below would become 90 + 10 + 40 = 140
    // instead of staying at 100.
    view->setItemsMargin(10);
    view->setGravity(Gravity::LEFT);
    layOut(view);
    EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, 100);
    // A new margin does ask for a refresh, and that picks up the taller item as well: 90 + 12 + 40
    // = 142.
    view->setItemsMargin(12);
    layOut(view);
    EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, 142);
}

TEST_F(ListViewTest, OnlyVerticalAndHorizontalDirectionsAreTaken)
{
    const testsupport::LogCapture log;
    ListView* view = list();
    for (Direction direction : {Direction::BOTH, Direction::NONE}) {
        view->setDirection(direction);
        // A refused direction must leave both the list and its container's layout type as they
        // were, since the two have to agree.
        EXPECT_EQ(view->getDirection(), Direction::VERTICAL);
        EXPECT_EQ(view->getInnerContainer()->getLayoutType(), Layout::Type::VERTICAL);
    }
    EXPECT_TRUE(log.contains("direction 3 is not a list's"));
    view->setGravity(static_cast<Gravity>(9));
    EXPECT_EQ(view->getGravity(), Gravity::CENTER_VERTICAL);
    view->pushBackCustomItem(nullptr);
    EXPECT_TRUE(view->getItems().empty());
    EXPECT_TRUE(log.contains("gravity 9 is unknown"));
}

TEST_F(ListViewTest, TouchesReportTheItemTheyBeganAndEndedOn)
{
    ListView* view = list();
    view->setItemsMargin(10);
    Widget* second = nullptr;
    for (int i = 0; i < 3; ++i) {
        Widget* item = row(180, i == 1 ? 40 : 30);
        view->pushBackCustomItem(item);
        if (i == 1) {
            second = item;
        }
    }
    // A widget inside the second row, and one in the container that is no item.
    Widget* badge = addWidget(second, 20, 20, 30, 30);
    // The stray widget below is added after this layout; in the container beforehand, it would be
    // lined up like a row and shift the sums.
    layOut(view);
    // The container spans scene y 80 .. 200: the rows' centres sit at y 185, 140 and 95
    // (the third half below the view's bottom edge). The stray widget lies over the third.
    Widget* stray = addWidget(view->getInnerContainer(), 100, 25, 180, 10);
    // The badge's centre is 20 from the second row's left edge and bottom, that is at scene (120,
    // 140). A tap uses one point for both ends; drag() still feeds its moves there, and they must
    // not count as scrolling. The drag of 15 points does, so its END is missing while the index
    // keeps the row the press began on.
    const struct {
        const char* name;
        Vec2 from, to;
        std::vector<std::string> events;
        ptrdiff_t selected;
    } cases[] = {
        {"tap on the first row", Vec2(200, 185), Vec2(200, 185), {"START", "END"}, 0},
        {"tap on a widget inside the second row", Vec2(120, 140), Vec2(120, 140), {"START", "END"}, 1},
        {"a drag over the second row scrolls", Vec2(200, 140), Vec2(200, 155), {"START"}, 1},
        {"tap on no item", Vec2(200, 105), Vec2(200, 105), {"START", "END"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        itemEvents.clear();
        view->jumpToPercentVertical(0);
        drag(c.from, c.to, 3);
        EXPECT_EQ(itemEvents, c.events);
        EXPECT_EQ(view->getCurSelectedIndex(), c.selected);
        frames(60);
    }
    // A touch the system cancels is no tap on its row.
    itemEvents.clear();
    touch(Phase::BEGAN, 200, 185);
    touch(Phase::CANCELLED, 200, 185);
    EXPECT_EQ(itemEvents, std::vector<std::string>{"START"});
    EXPECT_EQ(badge->getParent(), second);
    EXPECT_EQ(view->getIndex(stray), -1);
}

TEST_F(ListViewTest, RemovedItemsLeaveTheList)
{
    const testsupport::LogCapture log;
    ListView* view = list();
    for (const char* name : {"a", "b", "c", "d"}) {
        view->pushBackCustomItem(row(180, 30, name));
    }
    view->removeChild(view->getItem(1));
    EXPECT_EQ(view->getItems().size(), 3u);
    EXPECT_EQ(view->getItem(1)->getName(), "c");
    // Taken out of the container directly: gone from the list at the next refresh.
    view->getItem(0)->removeFromParent();
    // At this point the list may still count a, which has left the container; the last item is d,
    // so c is the one left after the refresh.
    view->removeLastItem();
    layOut(view);
    ASSERT_EQ(view->getItems().size(), 1u);
    EXPECT_EQ(view->getItem(0)->getName(), "c");
    EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, 100);
    view->removeItem(5);
    EXPECT_TRUE(log.contains("no item 5 among 1"));
    view->removeAllItems();
    EXPECT_TRUE(view->getItems().empty());
    EXPECT_EQ(view->getInnerContainer()->getChildrenCount(), 0u);
}

TEST_F(ListViewTest, AClonedListHasItsOwnCopiesOfTheItems)
{
    ListView* model = list(Direction::HORIZONTAL);
    model->setItemsMargin(7);
    model->setGravity(Gravity::BOTTOM);
    Widget* template_ = row(50, 50, "template");
    model->setItemModel(template_);
    for (const char* name : {"x", "y"}) {
        model->pushBackCustomItem(row(50, 60, name));
    }
    auto* copy = dynamic_cast<ListView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), Direction::HORIZONTAL);
    EXPECT_EQ(copy->getInnerContainer()->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_EQ(copy->getItemsMargin(), 7);
    EXPECT_EQ(copy->getGravity(), Gravity::BOTTOM);
    // The item model is shared between the two lists, unlike the items, which are copied.
    EXPECT_EQ(copy->getItemModel(), template_);
    ASSERT_EQ(copy->getItems().size(), 2u);
    EXPECT_NE(copy->getItem(0), model->getItem(0));
    EXPECT_EQ(copy->getItem(1)->getName(), "y");
    EXPECT_EQ(copy->getItem(1)->getParent(), copy->getInnerContainer());
    // The list's own refresh is enough here, as it sets sizes and margins and no position is read.
    // 50 + 7 + 50 = 107 is narrower than the view, so the container gets the full 200.
    copy->doLayout();
    EXPECT_TRUE(copy->getInnerContainerSize().equals(Size(200, 100)));
    EXPECT_EQ(marginOf(copy->getItem(1)).left, 7);
}

} // namespace
