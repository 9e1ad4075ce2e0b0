/*
 * Checks how widgets turn percentages of their parent's size into sizes and positions, and how
 * absolute values are recorded as percentages in return. The fixture supplies a running scene, and
 * much depends on when a widget joins it: outside it percentages are merely stored, and entering
 * it applies them. Later size changes of a parent pass down to its children. The last test covers
 * the edges and the world position, which follow from anchor, size and parent offset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Node.h"
#include "tests/unit/widgets/WidgetFixture.h"

namespace {

using engine::Node;
using widgettest::Size;
using widgettest::Vec2;
using widgettest::Widget;

class WidgetSizeTest : public widgettest::WidgetFixture {
protected:
    // Leaves the widget without a parent, so that each test decides when it joins a tree. Content
    // adaptation is switched off first so that the widget takes the size it is given.
    static Widget* sizedWidget(float width, float height)
    {
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(width, height));
        return widget;
    }
};

TEST_F(WidgetSizeTest, PercentSizeAndPositionTakeEffectOnEntering)
{
    Widget* parent = sizedWidget(200, 100);
    Widget* child = sizedWidget(10, 10);
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.25f));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.5f, 1.0f));
    parent->addChild(child);
    // Not running: only the percentages are stored.
    EXPECT_TRUE(child->getContentSize().equals(Size(10, 10)));
    EXPECT_TRUE(child->getPosition().equals(Vec2::ZERO));

    // Entering the running scene resolves the stored values: 200 x 0.5 = 100 and 100 x 0.25 = 25
    // for the size, 200 x 0.5 and 100 x 1.0 for the position.
    scene->addChild(parent);
    EXPECT_TRUE(child->getContentSize().equals(Size(100, 25)));
    EXPECT_TRUE(child->getPosition().equals(Vec2(100, 100)));

    // A size change of the parent ripples down.
    parent->setContentSize(Size(400, 40));
    // The percentages stay and are applied to the new parent size: 400 x 0.5 = 200 and 40 x 0.25 =
    // 10.
    EXPECT_TRUE(child->getContentSize().equals(Size(200, 10)));
    EXPECT_TRUE(child->getPosition().equals(Vec2(200, 40)));

    // Running, a percent applies at once.
    child->setSizePercent(Vec2(1.0f, 1.0f));
    child->setPositionPercent(Vec2(0.25f, 0.5f));
    EXPECT_TRUE(child->getContentSize().equals(Size(400, 40)));
    EXPECT_TRUE(child->getPosition().equals(Vec2(100, 20)));
}

// The opposite direction: a size of 50 x 20 in a parent of 200 x 100 is recorded as 0.25 and 0.2,
// a position of (40, 30) as 0.2 and 0.3.
TEST_F(WidgetSizeTest, AbsoluteSizesAndPositionsRecordTheirPercent)
{
    Widget* parent = sizedWidget(200, 100);
    scene->addChild(parent);
    Widget* child = sizedWidget(50, 20);
    child->setPosition(Vec2(40, 30));
    parent->addChild(child);
    EXPECT_TRUE(child->getSizePercent().equals(Vec2(0.25f, 0.2f)));
    EXPECT_TRUE(child->getPositionPercent().equals(Vec2(0.2f, 0.3f)));

    // Once running, each absolute change updates its percentage at once: 100 / 200 and 50 / 100.
    child->setContentSize(Size(100, 50));
    EXPECT_TRUE(child->getSizePercent().equals(Vec2(0.5f, 0.5f)));
    child->setPosition(Vec2(100, 10));
    EXPECT_TRUE(child->getPositionPercent().equals(Vec2(0.5f, 0.1f)));
}

// Size percentages are guarded per axis, so the height still gives 20 / 100 = 0.2. The position
// falls back to zero on both axes, even though the parent has a height.
TEST_F(WidgetSizeTest, ParentWithoutWidthGivesZeroPercentsWithoutDividing)
{
    Widget* parent = sizedWidget(0, 100);
    scene->addChild(parent);
    Widget* child = sizedWidget(50, 20);
    child->setPosition(Vec2(40, 30));
    parent->addChild(child);
    EXPECT_TRUE(child->getSizePercent().equals(Vec2(0.0f, 0.2f)));
    EXPECT_TRUE(child->getPositionPercent().equals(Vec2::ZERO));
}

// The parent is no widget, so the percentages apply to its plain content size: half of 300 x 60 is
// 150 x 30.
TEST_F(WidgetSizeTest, PlainParentNodeServesForPercentSizes)
{
    Node* plain = Node::create();
    plain->setContentSize(Size(300, 60));
    scene->addChild(plain);
    Widget* child = sizedWidget(10, 10);
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.5f));
    plain->addChild(child);
    EXPECT_TRUE(child->getContentSize().equals(Size(150, 30)));
}

// Counts the size changes that reach it.
class CountingWidget : public Widget {
public:
    static CountingWidget* create() { return engine::createAutoreleased<CountingWidget>(); }
    int sizeChanges = 0;

protected:
    // Calls the base version too, so that counting adds to the widget's normal handling instead of
    // replacing it.
    void onSizeChanged() override
    {
        ++sizeChanges;
        Widget::onSizeChanged();
    }
};

// Depth makes repeated notices stand out: if every level were told twice for each change above it,
// the sixteenth would count 2^16 = 65536. The root never joins the scene, so the sizes here follow
// from the parent's change alone.
TEST_F(WidgetSizeTest, ASizeChangeReachesEveryLevelOfADeepTreeOnce)
{
    Widget* root = sizedWidget(400, 300);
    Widget* parent = root;
    std::vector<CountingWidget*> levels;
    for (int level = 0; level < 16; ++level) {
        CountingWidget* widget = CountingWidget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setSizeType(Widget::SizeType::PERCENT);
        widget->setSizePercent(Vec2(0.5f, 0.5f));
        parent->addChild(widget);
        levels.push_back(widget);
        parent = widget;
    }
    // Building the tree may already have changed sizes; from here on only the root's change
    // counts.
    for (CountingWidget* widget : levels) {
        widget->sizeChanges = 0;
    }
    root->setContentSize(Size(200, 100));
    EXPECT_EQ(levels.front()->sizeChanges, 1);
    EXPECT_EQ(levels.back()->sizeChanges, 1);
    EXPECT_TRUE(levels[0]->getContentSize().equals(Size(100, 50)));
    EXPECT_TRUE(levels[1]->getContentSize().equals(Size(50, 25)));
}

// The left edge is 100 - 0.25 x 40 = 90 and the bottom 50 - 0.5 x 20 = 40; adding the size gives
// 130 and 60.
TEST_F(WidgetSizeTest, BoundariesFollowAnchorAndSize)
{
    Widget* widget = sizedWidget(40, 20);
    widget->setAnchorPoint(Vec2(0.25f, 0.5f));
    widget->setPosition(Vec2(100, 50));
    EXPECT_FLOAT_EQ(widget->getLeftBoundary(), 90);
    EXPECT_FLOAT_EQ(widget->getRightBoundary(), 130);
    EXPECT_FLOAT_EQ(widget->getBottomBoundary(), 40);
    EXPECT_FLOAT_EQ(widget->getTopBoundary(), 60);
    Node* holder = Node::create();
    holder->setPosition(Vec2(5, 5));
    holder->addChild(widget);
    // The world position is that of the anchor point, not of a corner: (100, 50) moved by the
    // holder's (5, 5).
    EXPECT_TRUE(widget->getWorldPosition().equals(Vec2(105, 55)));
}

} // namespace
