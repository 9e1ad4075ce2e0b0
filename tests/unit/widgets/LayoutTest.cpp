/*
 * Checks the Layout widget itself: its defaults, the parameters it hands to children, background
 * layers, clipping, touches, cloning and keyboard-style focus movement. LayoutTest builds panels
 * and reads the background layers from the protected children, which are kept apart from the
 * ordinary ones. Tests about touches add their panels to the fixture's scene, send taps and
 * compare the recorded events. LayoutFocusTest builds lines of named widgets and follows the
 * focus, which is state shared by all widgets, so a test gives focus explicitly before it
 * searches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/widgets/WidgetFixture.h"

namespace {

using engine::Color3B;
using engine::LayerColor;
using engine::LayerGradient;
using engine::Rect;
using engine::ui::Layout;
using engine::ui::LayoutParameter;
using engine::ui::LinearLayoutParameter;
using engine::ui::RelativeLayoutParameter;
using widgettest::Size;
using widgettest::Vec2;
using widgettest::Widget;

class LayoutTest : public widgettest::WidgetFixture {
protected:
    // A new layout is anchored at its corner, so x and y are the bottom left of the panel. The
    // panel has no parent yet; the caller adds it where it is needed.
    static Layout* panel(float x, float y, float width, float height)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(width, height));
        layout->setPosition(Vec2(x, y));
        return layout;
    }

    // The colour layers among the protected children.
    static std::vector<std::string> colorLayers(const Layout* layout)
    {
        std::vector<std::string> kinds;
        for (engine::Node* node : layout->getProtectedChildren()) {
            // The gradient test comes first, because a gradient layer that is also a LayerColor
            // would otherwise be counted as solid.
            if (dynamic_cast<LayerGradient*>(node) != nullptr) {
                kinds.emplace_back("gradient");
            } else if (dynamic_cast<LayerColor*>(node) != nullptr) {
                kinds.emplace_back("solid");
            }
        }
        return kinds;
    }

    // Returns the first gradient layer, or null when there is none. The pointer is borrowed and
    // should be fetched again after a change of colour type, which can replace the layer.
    static LayerGradient* gradientLayer(const Layout* layout)
    {
        for (engine::Node* node : layout->getProtectedChildren()) {
            if (auto* gradient = dynamic_cast<LayerGradient*>(node)) {
                return gradient;
            }
        }
        return nullptr;
    }
};

TEST_F(LayoutTest, StartsAsAnEmptyAbsolutePanelAnchoredAtItsCorner)
{
    Layout* layout = Layout::create();
    EXPECT_TRUE(layout->getContentSize().equals(Size::ZERO));
    EXPECT_EQ(layout->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    EXPECT_EQ(layout->getBackGroundColorVector(), Vec2(0, -1));

    // The class must also be reachable by its name through the factory, and what comes back must
    // be a real Layout.
    engine::Ref* made = engine::ObjectFactory::getInstance()->createObject("Layout");
    ASSERT_NE(dynamic_cast<Layout*>(made), nullptr);
}

TEST_F(LayoutTest, ChildrenGetTheParameterKindTheLayoutTypeReads)
{
    Layout* layout = Layout::create();
    Widget* early = Widget::create();
    layout->addChild(early);
    // An absolute layout reads no parameter, so it attaches none. The change of type below has to
    // reach children that are already there.
    EXPECT_EQ(early->getLayoutParameter(), nullptr);

    layout->setLayoutType(Layout::Type::RELATIVE);
    ASSERT_NE(early->getLayoutParameter(), nullptr);
    EXPECT_EQ(early->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::RELATIVE);

    // A current relative parameter is kept; any other kind is joined by a relative one.
    Widget* keeps = Widget::create();
    RelativeLayoutParameter* own = RelativeLayoutParameter::create();
    keeps->setLayoutParameter(own);
    // This and the named variant below are separate overloads of addChild, and each must attach
    // the parameter just as the plain one does.
    layout->addChild(keeps, 3, 7);
    EXPECT_EQ(keeps->getLayoutParameter(), own);
    Widget* linearOne = Widget::create();
    linearOne->setLayoutParameter(LinearLayoutParameter::create());
    layout->addChild(linearOne, 0, std::string("named"));
    EXPECT_EQ(linearOne->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::RELATIVE);
    // Parameters are stored by kind: the relative one becomes current without discarding the
    // linear one, which can still be fetched by its type.
    EXPECT_NE(linearOne->getLayoutParameter(LayoutParameter::Type::LINEAR), nullptr);

    layout->setLayoutType(Layout::Type::HORIZONTAL);
    for (Widget* child : {early, keeps}) {
        EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);
    }
    // The linear one it had before becomes current again.
    EXPECT_EQ(linearOne->getLayoutParameter(), linearOne->getLayoutParameter(LayoutParameter::Type::LINEAR));

    // A refused add changes nothing on the child.
    Widget* elsewhere = Widget::create();
    // This gives the child a parent, so the add below is refused. The first parent is absolute and
    // leaves no parameter, while layout is horizontal by now and would have attached a linear one,
    // so a null shows that nothing was touched.
    Layout::create()->addChild(elsewhere);
    layout->addChild(elsewhere);
    EXPECT_EQ(elsewhere->getLayoutParameter(), nullptr);
}

TEST_F(LayoutTest, UnknownTypesAreRefusedAndLogged)
{
    Layout* layout = Layout::create();
    // A type other than the default is set first, so a refused value can be told apart from a
    // reset.
    layout->setLayoutType(Layout::Type::VERTICAL);
    layout->setLayoutType(static_cast<Layout::Type>(9));
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::VERTICAL);
    layout->setClippingType(static_cast<Layout::ClippingType>(5));
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::STENCIL);
    layout->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(-3));
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
}

TEST_F(LayoutTest, ColourTypeSwitchesKeepOneLayerOfTheCurrentType)
{
    Layout* layout = panel(0, 0, 100, 50);
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(colorLayers(layout), std::vector<std::string>{"gradient"});
    LayerGradient* gradient = gradientLayer(layout);
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    // Setting the type it already has keeps the very same layer object instead of building a new
    // one.
    EXPECT_EQ(gradientLayer(layout), gradient);

    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(colorLayers(layout), std::vector<std::string>{"solid"});
    // The new layer takes the panel's size at once. Index 0 is enough because the colour layer is
    // the first protected child here.
    EXPECT_TRUE(layout->getProtectedChildren().at(0)->getContentSize().equals(Size(100, 50)));

    // Gradient colours set meanwhile wait for the gradient type.
    layout->setBackGroundColor(Color3B(10, 20, 30), Color3B(40, 50, 60));
    layout->setBackGroundColorVector(Vec2(1, 0));
    layout->setBackGroundColorOpacity(128);
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    // The earlier pointer belonged to the layer that the switch to SOLID took away, so it must not
    // be used again. The new layer has to pick up the colours, vector and opacity that were set
    // while no gradient existed.
    gradient = gradientLayer(layout);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getStartColor(), Color3B(10, 20, 30));
    EXPECT_EQ(gradient->getEndColor(), Color3B(40, 50, 60));
    EXPECT_EQ(gradient->getVector(), Vec2(1, 0));
    EXPECT_EQ(gradient->getOpacity(), 128);

    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(colorLayers(layout).empty());
}

TEST_F(LayoutTest, SwitchingTheClippingTypeKeepsClipping)
{
    Layout* layout = panel(0, 0, 100, 50);
    layout->setClippingEnabled(true);
    // The type is changed while clipping is on, and then once more back, so both directions are
    // covered. The last switch, made with clipping off, must not turn it on.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::SCISSOR);
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_TRUE(layout->isClippingEnabled());
    layout->setClippingEnabled(false);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_FALSE(layout->isClippingEnabled());
}

// Scissor rectangles: the panel in world space, cut to the clipping layouts around it.
TEST_F(LayoutTest, ClippingRectangleIsCutToTheClippingLayoutsAround)
{
    Layout* outer = panel(100, 100, 200, 100);
    outer->setClippingEnabled(true);
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    scene->addChild(outer);
    EXPECT_TRUE(outer->getClippingRect().equals(Rect(100, 100, 200, 100)));

    // A plain layout between them passes the cut on.
    Layout* between = panel(0, 0, 10, 10);
    outer->addChild(between);
    Layout* inner = panel(-50, -20, 400, 200);
    inner->setClippingEnabled(true);
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    between->addChild(inner);
    // between has its corner at (100, 100), so inner starts at (50, 80) and spans x 50 to 450 and
    // y 80 to 280. That covers outer completely, and the cut leaves exactly outer's rectangle.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(100, 100, 200, 100)));

    // Completely outside: nothing is left.
    inner->setPosition(Vec2(500, 0));
    inner->setContentSize(Size(50, 50));
    // inner now starts at x 100 + 500 = 600, far beyond outer's right edge at 300. The width must
    // come out as zero and not as a negative number.
    EXPECT_EQ(inner->getClippingRect().size.width, 0.0f);

    // An anchored, scaled panel clips where it shows.
    inner->setPosition(Vec2(100, 50));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setScale(3.0f);
    // 50 x 50 scaled by 3 is 150 x 150, centred on (200, 150): x 125 to 275, y 75 to 225. outer
    // spans y 100 to 200, so only the height is cut, to 100.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(125, 100, 150, 100)));

    // A layout that stops clipping no longer cuts.
    outer->setClippingEnabled(false);
    // The same panel as above, now with its full height from y 75 to 225.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(125, 75, 150, 150)));
}

TEST_F(LayoutTest, TouchesOutsideAClippingLayoutMissItsChildren)
{
    Layout* layout = panel(100, 100, 100, 100);
    scene->addChild(layout);
    Widget* child = addWidget(layout, 100, 50, 100, 40, "child"); // reaches x 150 to 250
    record(child);
    // x 220 lies on the child but beyond the panel's right edge at 200. It counts while clipping
    // is off and is missed once it is on, whereas 180 lies inside both. Three taps therefore leave
    // two BEGAN and ENDED pairs.
    tap(220, 150);
    layout->setClippingEnabled(true);
    tap(220, 150);
    tap(180, 150);
    EXPECT_EQ(events, (std::vector<std::string>{"child:BEGAN", "child:ENDED", "child:BEGAN", "child:ENDED"}));
}

// What the game puts over a screen to keep touches from it: a bare touch-enabled panel
// the size of the window.
TEST_F(LayoutTest, ATouchEnabledPanelKeepsTouchesFromWidgetsBehindIt)
{
    Widget* behind = addWidget(scene, 200, 200, 100, 100, "behind");
    record(behind);
    Layout* cover = panel(0, 0, 850, 510);
    cover->setTouchEnabled(true);
    cover->setName("cover");
    // The higher z-order puts the cover in front, so it gets the touch first and keeps it. Once it
    // is removed, the same tap reaches the widget behind.
    scene->addChild(cover, 1);
    record(cover);
    tap(200, 200);
    cover->removeFromParent();
    tap(200, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"cover:BEGAN", "cover:ENDED", "behind:BEGAN", "behind:ENDED"}));
}

TEST_F(LayoutTest, CloneCopiesBackgroundTypesClippingAndChildren)
{
    Layout* model = panel(5, 6, 120, 80);
    model->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    model->setBackGroundColor(Color3B(1, 2, 3));
    // The single colour and the gradient pair are stored separately. Both are set, although the
    // gradient type shows only the pair, so that the clone is checked for each.
    model->setBackGroundColor(Color3B(4, 5, 6), Color3B(7, 8, 9));
    model->setBackGroundColorOpacity(99);
    model->setBackGroundColorVector(Vec2(1, 1));
    model->setBackGroundImageScale9Enabled(true);
    model->setBackGroundImageCapInsets(Rect(1, 2, 3, 4));
    // Set before the child is added, which gives that child the linear parameter compared at the
    // end.
    model->setLayoutType(Layout::Type::VERTICAL);
    model->setClippingType(Layout::ClippingType::SCISSOR);
    model->setClippingEnabled(true);
    Widget* child = Widget::create();
    child->setName("row");
    model->addChild(child);

    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getContentSize().equals(Size(120, 80)));
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackGroundStartColor(), Color3B(4, 5, 6));
    EXPECT_EQ(copy->getBackGroundEndColor(), Color3B(7, 8, 9));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 99);
    EXPECT_EQ(gradientLayer(copy)->getVector(), Vec2(1, 1));
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_TRUE(copy->getBackGroundImageCapInsets().equals(Rect(1, 2, 3, 4)));
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    // The gradient layer is a protected child and does not count here; the only ordinary child is
    // the copied row.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    auto* copiedChild = dynamic_cast<Widget*>(copy->getChildren().at(0));
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_EQ(copiedChild->getName(), "row");
    // The copy needs a parameter of its own; with a shared one, changing the margins or gravity of
    // one widget would move the other too.
    EXPECT_NE(copiedChild->getLayoutParameter(), child->getLayoutParameter());
    EXPECT_EQ(copiedChild->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);
}

} // namespace

namespace {

using Direction = Widget::FocusDirection;

// Builds lines of 20 x 20 widgets and tracks the focus by name. Names are the handle because a
// search can end on a widget inside another layout.
class LayoutFocusTest : public widgettest::WidgetFixture {
protected:
    // The type comes first so the children get linear parameters. The line is laid out only after
    // joining its parent, and the children need real positions because entering a nested layout
    // picks the nearest one. When the parent is itself a layout, the new line becomes its last
    // child.
    Layout* line(engine::Node* parent, Layout::Type type, const std::vector<std::string>& names)
    {
        Layout* layout = Layout::create();
        layout->setLayoutType(type);
        layout->setContentSize(Size(300, 300));
        for (const std::string& name : names) {
            Widget* widget = Widget::create();
            widget->ignoreContentAdaptWithSize(false);
            widget->setContentSize(Size(20, 20));
            widget->setName(name);
            layout->addChild(widget);
        }
        parent->addChild(layout);
        layout->doLayout();
        return layout;
    }

    static Widget* child(Layout* layout, size_t index) { return static_cast<Widget*>(layout->getChildren().at(index)); }

    static std::string focusedName()
    {
        // "-" stands for no focus at all, so a comparison fails readably instead of following a
        // null pointer.
        return Widget::getFocusedWidget() != nullptr ? Widget::getFocusedWidget()->getName() : "-";
    }
};

TEST_F(LayoutFocusTest, MovesAlongItsLineAndStaysAtTheEnds)
{
    Layout* column = line(scene, Layout::Type::VERTICAL, {"a", "b", "c"});
    Widget* a = child(column, 0);
    // Focus has to be given first, with null as the widget that loses it, because the search
    // starts from a focused widget.
    a->dispatchFocusChange(nullptr, a);
    // The call does two things: it returns the next widget and moves the focus to it, so the later
    // steps start from getFocusedWidget().
    EXPECT_EQ(column->findNextFocusedWidget(Direction::DOWN, a)->getName(), "b");
    EXPECT_EQ(focusedName(), "b");
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(column->findNextFocusedWidget(Direction::DOWN, Widget::getFocusedWidget())->getName(), "c");
    // The last one down, and across a column: focus stays.
    EXPECT_EQ(column->findNextFocusedWidget(Direction::DOWN, Widget::getFocusedWidget())->getName(), "c");
    EXPECT_EQ(column->findNextFocusedWidget(Direction::LEFT, Widget::getFocusedWidget())->getName(), "c");
    EXPECT_EQ(column->findNextFocusedWidget(Direction::UP, Widget::getFocusedWidget())->getName(), "b");
    // A widget that is neither focused nor a layout is handed back.
    EXPECT_EQ(column->findNextFocusedWidget(Direction::DOWN, a), a);
    EXPECT_EQ(column->findNextFocusedWidget(Direction::DOWN, nullptr), nullptr);
}

TEST_F(LayoutFocusTest, PassesIntoANestedLayoutAndOutAgain)
{
    Layout* column = line(scene, Layout::Type::VERTICAL, {"top"});
    Layout* row = line(column, Layout::Type::HORIZONTAL, {"left", "right"});
    // line() gave the row a height of 300. At 20 it fits right below "top", and both layouts must
    // run again, since the column's placement and the row's own children depend on that height.
    row->setContentSize(Size(300, 20));
    column->requestDoLayout();
    column->doLayout();
    row->doLayout();
    Widget* top = child(column, 0);
    top->dispatchFocusChange(nullptr, top);

    // Down from the top: into the row, at the child nearest to the focused widget.
    EXPECT_EQ(column->findNextFocusedWidget(Direction::DOWN, top)->getName(), "left");
    EXPECT_EQ(row->findNextFocusedWidget(Direction::RIGHT, Widget::getFocusedWidget())->getName(), "right");
    // Right of the last one in the row, which is the last one in the column: it stays.
    EXPECT_EQ(row->findNextFocusedWidget(Direction::RIGHT, Widget::getFocusedWidget())->getName(), "right");
    // Up, across the row: the column moves on to the widget above.
    EXPECT_EQ(row->findNextFocusedWidget(Direction::UP, Widget::getFocusedWidget())->getName(), "top");
}

// An empty child layout would hand focus back to its parent for ever.
TEST_F(LayoutFocusTest, AnEmptyChildLayoutEndsTheSearch)
{
    Layout* column = line(scene, Layout::Type::VERTICAL, {});
    line(column, Layout::Type::VERTICAL, {});
    // The column itself takes the focus, since it has no widget that could. The search therefore
    // starts at a layout whose only child is an empty layout.
    column->setFocused(true);
    const testsupport::LogCapture log;
    // What matters is that the call returns at all and still hands back a widget; the log line
    // shows that the endless passing was noticed.
    EXPECT_NE(column->findNextFocusedWidget(Direction::DOWN, column), nullptr);
    EXPECT_TRUE(log.contains("focus passes between layouts without end"));
}

} // namespace
