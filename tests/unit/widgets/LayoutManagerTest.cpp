/*
 * Checks where Layout::doLayout puts children in columns, rows and relative layouts. Each test
 * builds a layout with makeLayout, fills it with addChild, adjusts the children's layout
 * parameters and then runs doLayout once by hand. Coordinates grow upwards, so a column starts at
 * the layout's height and works down. Most expectations compare edges rather than positions,
 * because a position depends on the anchor point while an edge does not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/Layout.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "tests/unit/widgets/WidgetFixture.h"

namespace {

using engine::ui::Layout;
using engine::ui::LinearLayoutParameter;
using engine::ui::Margin;
using engine::ui::RelativeLayoutParameter;
using widgettest::Size;
using widgettest::Vec2;
using widgettest::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

class LayoutManagerTest : public widgettest::WidgetFixture {
protected:
    // The type is set before any child is added, because adding a child is what gives it the
    // parameter kind that type reads. linear() and relative() depend on this.
    Layout* makeLayout(Layout::Type type, float width, float height)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(width, height));
        layout->setLayoutType(type);
        return layout;
    }

    static Widget* addChild(Layout* layout, float width, float height, const Vec2& anchor = Vec2::ZERO)
    {
        Widget* child = Widget::create();
        // The widget must stop adapting to its content for the size given on the next line to
        // stand.
        child->ignoreContentAdaptWithSize(false);
        child->setContentSize(Size(width, height));
        child->setAnchorPoint(anchor);
        layout->addChild(child);
        return child;
    }

    static LinearLayoutParameter* linear(Widget* child)
    {
        // The cast is unchecked: the child must sit in a vertical or horizontal layout and still
        // have a linear parameter as its current one.
        return static_cast<LinearLayoutParameter*>(child->getLayoutParameter());
    }

    static RelativeLayoutParameter* relative(Widget* child)
    {
        // Valid only for a child whose current parameter is relative, as addChild leaves it in a
        // RELATIVE layout.
        return static_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
    }
};

TEST_F(LayoutManagerTest, VerticalStacksFromTheTopDown)
{
    Layout* layout = makeLayout(Layout::Type::VERTICAL, 100, 200);
    Widget* first = addChild(layout, 30, 40);
    Widget* second = addChild(layout, 30, 60);
    layout->doLayout();
    // With a zero anchor the position is the bottom left corner: 200 - 40 = 160 for the first
    // child, then 160 - 60 = 100 for the second.
    EXPECT_FLOAT_EQ(first->getPosition().y, 160.0f);
    EXPECT_FLOAT_EQ(second->getPosition().y, 100.0f);
    EXPECT_FLOAT_EQ(first->getPosition().x, 0.0f);
}

// Children of 20 x 10 anchored at (0.25, 0.75) in a column 100 wide: where gravity puts
// each one across the column, and how the margins of one move the next.
TEST_F(LayoutManagerTest, VerticalGravityAndMargins)
{
    struct Case {
        Gravity gravity;
        float left; // expected left edge without margins
    };
    // Only two values move a child across a column: RIGHT gives 100 - 20 = 80 and
    // CENTER_HORIZONTAL gives (100 - 20) / 2 = 40. The vertical values, and the unknown 42, fall
    // back to the left edge.
    const Case cases[] = {
        {Gravity::NONE, 0},
        {Gravity::LEFT, 0},
        {Gravity::TOP, 0},
        {Gravity::RIGHT, 80},
        {Gravity::BOTTOM, 0},
        {Gravity::CENTER_VERTICAL, 0},
        {Gravity::CENTER_HORIZONTAL, 40},
        {static_cast<Gravity>(42), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        Layout* layout = makeLayout(Layout::Type::VERTICAL, 100, 200);
        Widget* child = addChild(layout, 20, 10, Vec2(0.25f, 0.75f));
        Widget* next = addChild(layout, 20, 10, Vec2(0.25f, 0.75f));
        linear(child)->setGravity(c.gravity);
        // The right margin is never read by a column.
        linear(child)->setMargin(Margin(3, 5, 7, 11));
        layout->doLayout();
        // The left margin is added whatever the gravity, so a right-aligned child starts at 83 and
        // reaches 103, beyond the column's width of 100. Down the column, the child's top is at
        // 195 and its bottom at 185, and the bottom margin of 11 puts the next top at 174.
        EXPECT_FLOAT_EQ(child->getLeftBoundary(), c.left + 3);
        EXPECT_FLOAT_EQ(child->getTopBoundary(), 200 - 5);
        EXPECT_FLOAT_EQ(next->getTopBoundary(), child->getBottomBoundary() - 11);
    }
}

TEST_F(LayoutManagerTest, HorizontalGravityAndMargins)
{
    struct Case {
        Gravity gravity;
        float bottom; // expected bottom edge without margins
    };
    // Here only the vertical values count: the default is the top, 200 - 10 = 190, the centre is
    // (200 - 10) / 2 = 95 and the bottom is 0.
    const Case cases[] = {
        {Gravity::NONE, 190},
        {Gravity::LEFT, 190},
        {Gravity::TOP, 190},
        {Gravity::RIGHT, 190},
        {Gravity::BOTTOM, 0},
        {Gravity::CENTER_VERTICAL, 95},
        {Gravity::CENTER_HORIZONTAL, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        Layout* layout = makeLayout(Layout::Type::HORIZONTAL, 300, 200);
        Widget* child = addChild(layout, 20, 10, Vec2(0.25f, 0.75f));
        Widget* next = addChild(layout, 20, 10, Vec2(0.25f, 0.75f));
        linear(child)->setGravity(c.gravity);
        // The top margin moves every child down, a bottom-aligned one below the edge;
        // the bottom margin is never read by a row.
        linear(child)->setMargin(Margin(3, 5, 7, 11));
        layout->doLayout();
        EXPECT_FLOAT_EQ(child->getLeftBoundary(), 3);
        EXPECT_FLOAT_EQ(child->getBottomBoundary(), c.bottom - 5);
        // The child spans x 3 to 23, and its right margin of 7 puts the next one at 30.
        EXPECT_FLOAT_EQ(next->getLeftBoundary(), child->getRightBoundary() + 7);
    }
}

TEST_F(LayoutManagerTest, LinearLayoutsSkipOtherNodesAndOtherParameterKinds)
{
    Layout* layout = makeLayout(Layout::Type::VERTICAL, 100, 200);
    engine::Node* plain = engine::Node::create();
    plain->setPosition(Vec2(7, 7));
    layout->addChild(plain);
    Widget* relativeChild = addChild(layout, 30, 40);
    relativeChild->setLayoutParameter(RelativeLayoutParameter::create());
    relativeChild->setPosition(Vec2(9, 9));
    Widget* placed = addChild(layout, 30, 40);
    layout->doLayout();
    EXPECT_EQ(plain->getPosition(), Vec2(7, 7));
    EXPECT_EQ(relativeChild->getPosition(), Vec2(9, 9));
    // The same place a first child would get, 200 - 40: the two skipped children take up no room
    // in the column.
    EXPECT_FLOAT_EQ(placed->getPosition().y, 160.0f);
}

// A 20 x 10 child anchored at (0.25, 0.75), margins (left 1, top 2, right 3, bottom 4),
// in a 300 x 200 layout; the sibling is 40 x 30, centred: left 130, bottom 85, right
// 170, top 115. The child comes first in child order, so a later pass places it.
TEST_F(LayoutManagerTest, RelativeAlignmentsAgainstParentAndSibling)
{
    struct Case {
        Align align;
        float left;
        float bottom;
    };
    // Margins push away from the edge aligned to, and a centred axis ignores them. Against the
    // parent, top is 200 - 2 - 10 = 188 and right is 300 - 3 - 20 = 277. Against the sibling,
    // above is 115 + 4 = 119, below is 85 - 2 - 10 = 73, left of is 130 - 3 - 20 = 107 and right
    // of is 170 + 1 = 171. Aligned edges work alike: right 170 - 3 - 20 = 147, top 115 - 2 - 10 =
    // 103, bottom 85 + 4 = 89.
    const Case cases[] = {
        {Align::NONE, 1, 188},
        {Align::PARENT_TOP_LEFT, 1, 188},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, 140, 188},
        {Align::PARENT_TOP_RIGHT, 277, 188},
        {Align::PARENT_LEFT_CENTER_VERTICAL, 1, 95},
        {Align::CENTER_IN_PARENT, 140, 95},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, 277, 95},
        {Align::PARENT_LEFT_BOTTOM, 1, 4},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, 140, 4},
        {Align::PARENT_RIGHT_BOTTOM, 277, 4},
        {Align::LOCATION_ABOVE_LEFTALIGN, 131, 119},
        {Align::LOCATION_ABOVE_CENTER, 140, 119},
        {Align::LOCATION_ABOVE_RIGHTALIGN, 147, 119},
        {Align::LOCATION_LEFT_OF_TOPALIGN, 107, 103},
        {Align::LOCATION_LEFT_OF_CENTER, 107, 95},
        {Align::LOCATION_LEFT_OF_BOTTOMALIGN, 107, 89},
        {Align::LOCATION_RIGHT_OF_TOPALIGN, 171, 103},
        {Align::LOCATION_RIGHT_OF_CENTER, 171, 95},
        {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, 171, 89},
        {Align::LOCATION_BELOW_LEFTALIGN, 131, 73},
        {Align::LOCATION_BELOW_CENTER, 140, 73},
        {Align::LOCATION_BELOW_RIGHTALIGN, 147, 73},
        // Outside the table: at the layout's origin, without margins.
        {static_cast<Align>(22), -5, -7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* layout = makeLayout(Layout::Type::RELATIVE, 300, 200);
        Widget* child = addChild(layout, 20, 10, Vec2(0.25f, 0.75f));
        Widget* sibling = addChild(layout, 40, 30, Vec2(0.5f, 0.5f));
        relative(sibling)->setAlign(Align::CENTER_IN_PARENT);
        relative(sibling)->setRelativeName("box");
        relative(child)->setAlign(c.align);
        relative(child)->setRelativeToWidgetName("box");
        relative(child)->setMargin(Margin(1, 2, 3, 4));
        layout->doLayout();
        EXPECT_FLOAT_EQ(sibling->getLeftBoundary(), 130);
        EXPECT_FLOAT_EQ(child->getLeftBoundary(), c.left);
        // For the unknown align the anchor point itself lands on the origin, so the edges lie at
        // -0.25 * 20 = -5 and -0.75 * 10 = -7.5.
        EXPECT_FLOAT_EQ(child->getBottomBoundary(), c.bottom);
        EXPECT_TRUE(relative(child)->isPut());
    }
}

TEST_F(LayoutManagerTest, RelativeChildWithoutItsSiblingGetsItsMarginsOnly)
{
    // An empty name and a name nobody bears must end the same way.
    for (const std::string& name : {std::string(), std::string("nobody")}) {
        SCOPED_TRACE(name);
        Layout* layout = makeLayout(Layout::Type::RELATIVE, 300, 200);
        Widget* child = addChild(layout, 20, 10);
        relative(child)->setAlign(Align::LOCATION_BELOW_LEFTALIGN);
        relative(child)->setRelativeToWidgetName(name);
        relative(child)->setMargin(Margin(1, 2, 3, 4));
        layout->doLayout();
        // Counted from the layout's origin: the left margin moves the child 1 to the right, the
        // top margin 2 down. The alignment, right and bottom margins have no effect.
        EXPECT_EQ(child->getPosition(), Vec2(1, -2));
    }
}

TEST_F(LayoutManagerTest, RelativeChainsResolveInAnyChildOrderAndCyclesStayPut)
{
    Layout* layout = makeLayout(Layout::Type::RELATIVE, 300, 200);
    // c below b below a, added in reverse.
    Widget* c = addChild(layout, 10, 10);
    Widget* b = addChild(layout, 10, 10);
    Widget* a = addChild(layout, 10, 10);
    relative(a)->setRelativeName("a");
    relative(b)->setRelativeName("b");
    relative(b)->setRelativeToWidgetName("a");
    relative(b)->setAlign(Align::LOCATION_BELOW_LEFTALIGN);
    relative(c)->setRelativeToWidgetName("b");
    relative(c)->setAlign(Align::LOCATION_BELOW_LEFTALIGN);
    // Two that wait for each other.
    Widget* d = addChild(layout, 10, 10);
    Widget* e = addChild(layout, 10, 10);
    relative(d)->setRelativeName("d");
    relative(d)->setRelativeToWidgetName("e");
    relative(d)->setAlign(Align::LOCATION_ABOVE_CENTER);
    relative(e)->setRelativeName("e");
    relative(e)->setRelativeToWidgetName("d");
    relative(e)->setAlign(Align::LOCATION_ABOVE_CENTER);
    // Distinct starting positions make it visible that the pair was left alone and not merely put
    // at the origin.
    d->setPosition(Vec2(5, 6));
    e->setPosition(Vec2(7, 8));
    layout->doLayout();

    // a has no alignment set and goes to the top left. Each link is 10 high, so the tops are 200,
    // 190 and 180. c can be placed only after b, and b only after a, although child order has them
    // the other way round.
    EXPECT_FLOAT_EQ(a->getTopBoundary(), 200);
    EXPECT_FLOAT_EQ(b->getTopBoundary(), 190);
    EXPECT_FLOAT_EQ(c->getTopBoundary(), 180);
    EXPECT_EQ(d->getPosition(), Vec2(5, 6));
    EXPECT_EQ(e->getPosition(), Vec2(7, 8));
    // isPut stays false for a child that was never placed. doLayout must still return, although
    // the two can never be resolved.
    EXPECT_FALSE(relative(d)->isPut());
}

TEST_F(LayoutManagerTest, RelativeIgnoresChildrenWithoutARelativeParameter)
{
    Layout* layout = makeLayout(Layout::Type::RELATIVE, 300, 200);
    Widget* linearChild = addChild(layout, 10, 10);
    // Replaces the relative parameter that addChild caused to be attached, so the layout finds no
    // current parameter it can read.
    linearChild->setLayoutParameter(LinearLayoutParameter::create());
    linearChild->setPosition(Vec2(50, 50));
    Widget* placed = addChild(layout, 10, 10);
    relative(placed)->setAlign(Align::PARENT_RIGHT_BOTTOM);
    layout->doLayout();
    EXPECT_EQ(linearChild->getPosition(), Vec2(50, 50));
    EXPECT_EQ(placed->getPosition(), Vec2(290, 0));
}

} // namespace
