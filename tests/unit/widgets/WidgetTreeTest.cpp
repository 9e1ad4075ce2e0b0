/*
 * Checks how widgets hold layout parameters, are found by name or action tag, are cloned and hand
 * focus to one another. Tests that need named widgets build small trees through a shared helper;
 * those about focus and touch put widgets into the fixture's scene, since they need the dispatcher
 * or a tap. Objects live by reference count, shared between the release pool and whatever holds
 * them, so the raw pointers in a test own nothing unless the test retains them. Focus events are
 * recorded as strings by a listener, which lets one comparison check both their content and their
 * number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventFocus.h"
#include "engine/core/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "engine/widgets/WidgetSeek.h"
#include "tests/unit/widgets/WidgetFixture.h"

namespace {

using engine::Node;
using engine::ui::LayoutParameter;
using engine::ui::LinearLayoutParameter;
using engine::ui::Margin;
using engine::ui::RelativeLayoutParameter;
using engine::ui::WidgetSeek;
using widgettest::Size;
using widgettest::TouchType;
using widgettest::Vec2;
using widgettest::Widget;

// Hears focus events as a focus listener of the engine would.
class FocusProbe : public engine::EventListener {
public:
    // The log is borrowed, not owned: the callback writes through the pointer at every focus
    // event, so the vector must outlive the events sent to this listener.
    static FocusProbe* create(std::vector<std::string>* log)
    {
        auto* probe = new FocusProbe();
        probe->init(Type::FOCUS, FOCUS_LISTENER_ID, [log](engine::Event* event) {
            auto* focus = static_cast<engine::EventFocus*>(event);
            // A missing widget is written as "-", so focus going from nothing to a reads "event
            // ->a": the dash, the separator, then the name.
            const auto name = [](Widget* widget) { return widget != nullptr ? widget->getName() : std::string("-"); };
            log->push_back("event " + name(focus->getWidgetLoseFocus()) + ">" + name(focus->getWidgetGetFocus()));
        });
        probe->autorelease();
        return probe;
    }
    bool checkAvailable() override { return true; }
    EventListener* clone() override { return nullptr; }
};

class WidgetTreeTest : public widgettest::WidgetFixture {
protected:
    // A null parent leaves the widget detached, which is how the roots and the clone's model are
    // made. The returned pointer carries no reference for the caller to release.
    static Widget* named(Node* parent, const std::string& name)
    {
        Widget* widget = Widget::create();
        widget->setName(name);
        if (parent != nullptr) {
            parent->addChild(widget);
        }
        return widget;
    }
};

TEST_F(WidgetTreeTest, LayoutParametersKeepOnePerKindAndTheLastKindIsCurrent)
{
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);

    LinearLayoutParameter* first = LinearLayoutParameter::create();
    // This extra reference keeps the parameter alive after the widget drops it, so that its count
    // can still be read further down. The release at the end of the test balances it.
    first->retain();
    widget->setLayoutParameter(first);
    EXPECT_EQ(first->getReferenceCount(), 3u); // ours, the pool's, the widget's
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    // Making the relative parameter current did not push out the linear one; it can still be
    // reached by its type.
    EXPECT_EQ(widget->getLayoutParameter(LayoutParameter::Type::LINEAR), first);

    // A parameter of a kind already held replaces it and releases the old one.
    LinearLayoutParameter* second = LinearLayoutParameter::create();
    widget->setLayoutParameter(second);
    EXPECT_EQ(widget->getLayoutParameter(), second);
    // The count went from 3 to 2 because only the widget's reference was given up; the test's own
    // and the pool's remain.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    first->release();
}

TEST_F(WidgetTreeTest, ParameterClonesCopyTheirKindsValuesButNotThePlacedFlag)
{
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setMargin(Margin(1, -2, 3, -4));
    relative->setAlign(RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("sibling");
    // Set on the source so that the false flag on the copy shows it was left out, while the
    // margin, alignment and both names came across.
    relative->setPut(true);
    auto* relativeCopy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(relativeCopy, nullptr);
    EXPECT_NE(relativeCopy, relative);
    EXPECT_TRUE(relativeCopy->getMargin().equals(Margin(1, -2, 3, -4)));
    EXPECT_EQ(relativeCopy->getAlign(), RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    EXPECT_EQ(relativeCopy->getRelativeName(), "me");
    EXPECT_EQ(relativeCopy->getRelativeToWidgetName(), "sibling");
    EXPECT_FALSE(relativeCopy->isPut());
    EXPECT_EQ(relativeCopy->getLayoutType(), LayoutParameter::Type::RELATIVE);

    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
    auto* linearCopy = dynamic_cast<LinearLayoutParameter*>(linear->clone());
    ASSERT_NE(linearCopy, nullptr);
    EXPECT_EQ(linearCopy->getGravity(), LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);

    // Across kinds only the margin travels.
    linearCopy->copyProperties(relative);
    // The margin now comes from the relative parameter, while the gravity must survive the copy
    // because the source has no counterpart for it.
    EXPECT_TRUE(linearCopy->getMargin().equals(Margin(1, -2, 3, -4)));
    EXPECT_EQ(linearCopy->getGravity(), LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
}

TEST_F(WidgetTreeTest, FindByNameWalksDepthFirstAndSkipsProtectedChildren)
{
    Widget* root = named(nullptr, "root");
    Widget* a = named(root, "a");
    // Two widgets share this name: this one lies a level deeper but under the first child, the
    // other is a direct child of the root added later. Depth-first search meets this one first; a
    // search level by level would return the other.
    Widget* deep = named(a, "twin");
    named(root, "twin");
    Node* plain = Node::create();
    plain->setName("plain");
    root->addChild(plain);
    named(plain, "underPlain");
    Widget* hidden = Widget::create();
    hidden->setName("hidden");
    root->addProtectedChild(hidden);
    deep->setActionTag(7);

    EXPECT_EQ(WidgetSeek::findByName(root, "root"), root);
    EXPECT_EQ(WidgetSeek::findByName(root, "twin"), deep);
    // Names are matched with regard to case.
    EXPECT_EQ(WidgetSeek::findByName(root, "Twin"), nullptr);
    EXPECT_EQ(WidgetSeek::findByName(root, "hidden"), nullptr);
    // Widgets below a plain node are not part of the widget tree.
    EXPECT_EQ(WidgetSeek::findByName(root, "underPlain"), nullptr);
    // A null root is accepted and finds nothing.
    EXPECT_EQ(WidgetSeek::findByName(nullptr, "root"), nullptr);
    EXPECT_EQ(WidgetSeek::findByActionTag(root, 7), deep);
    EXPECT_EQ(WidgetSeek::findByActionTag(root, 8), nullptr);
}

TEST_F(WidgetTreeTest, CloneCopiesPropertiesAndWidgetChildren)
{
    Widget* model = named(nullptr, "model");
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(80, 40));
    model->setPosition(Vec2(10, 20));
    model->setAnchorPoint(Vec2(0, 1));
    model->setScaleX(2);
    model->setRotation(30);
    model->setTag(5);
    model->setActionTag(9);
    model->setLocalZOrder(3);
    model->setColor(engine::Color3B(10, 20, 30));
    model->setOpacity(100);
    model->setFlippedX(true);
    model->setTouchEnabled(true);
    model->setBright(false);
    model->setSizeType(Widget::SizeType::PERCENT);
    model->setSizePercent(Vec2(0.5f, 0.5f));
    int calls = 0;
    // The counter is captured by reference, so a callback carried over to the clone adds to this
    // same variable.
    model->addTouchEventListener([&calls](engine::Ref*, TouchType) { ++calls; });
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setMargin(Margin(4, 0, 0, 0));
    model->setLayoutParameter(linear);
    model->setLayoutParameter(RelativeLayoutParameter::create());
    // This replaces the linear parameter with margin 4 and makes the linear kind current again
    // after the relative one. The margin of 6 set next is therefore what the copy must show, and a
    // 4 would mean that a replaced parameter had come back.
    model->setLayoutParameter(LinearLayoutParameter::create());
    model->getLayoutParameter()->setMargin(Margin(6, 0, 0, 0));
    Widget* child = named(model, "child");
    named(child, "grandchild");
    Node* plain = Node::create();
    model->addChild(plain);

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_TRUE(copy->getContentSize().equals(Size(80, 40)));
    EXPECT_TRUE(copy->getPosition().equals(Vec2(10, 20)));
    EXPECT_TRUE(copy->getAnchorPoint().equals(Vec2(0, 1)));
    EXPECT_FLOAT_EQ(copy->getScaleX(), 2);
    EXPECT_FLOAT_EQ(copy->getRotation(), 30);
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_EQ(copy->getActionTag(), 9);
    EXPECT_EQ(copy->getLocalZOrder(), 3);
    EXPECT_EQ(copy->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_FALSE(copy->isBright());
    EXPECT_EQ(copy->getSizeType(), Widget::SizeType::PERCENT);
    EXPECT_TRUE(copy->getSizePercent().equals(Vec2(0.5f, 0.5f)));

    // The current kind stays current, and each parameter is a copy of its own.
    ASSERT_NE(copy->getLayoutParameter(), nullptr);
    EXPECT_NE(copy->getLayoutParameter(), model->getLayoutParameter());
    EXPECT_EQ(copy->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);
    EXPECT_FLOAT_EQ(copy->getLayoutParameter()->getMargin().left, 6);
    EXPECT_NE(copy->getLayoutParameter(LayoutParameter::Type::RELATIVE), nullptr);

    // Widget children recursively; the plain node stays behind.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    Widget* childCopy = WidgetSeek::findByName(copy, "child");
    ASSERT_NE(childCopy, nullptr);
    EXPECT_NE(childCopy, child);
    EXPECT_NE(WidgetSeek::findByName(childCopy, "grandchild"), nullptr);

    // The callback came along.
    scene->addChild(copy);
    // Undoes the cloned settings that bear on the tap: bright again, anchored and placed at the
    // origin, with an absolute size of 80 by 40. The scale and rotation taken from the model stay
    // in force.
    copy->setBright(true);
    copy->setAnchorPoint(Vec2::ZERO);
    copy->setPosition(Vec2::ZERO);
    copy->setSizeType(Widget::SizeType::ABSOLUTE);
    copy->setContentSize(Size(80, 40));
    tap(10, 10);
    // The model was never added to the scene, so both calls come from the copy; one tap reports
    // two touch events.
    EXPECT_EQ(calls, 2);
}

TEST_F(WidgetTreeTest, FocusChangesCallBothWidgetsAndDispatchAnEvent)
{
    Widget* a = named(scene, "a");
    Widget* b = named(scene, "b");
    std::vector<std::string> log;
    dispatcher()->addEventListenerWithFixedPriority(FocusProbe::create(&log), 1);

    // Nothing has focus yet, hence the null loser.
    a->dispatchFocusChange(nullptr, a);
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(Widget::getFocusedWidget(), a);
    // b claims to lose focus it does not have: the focused widget a stands in for it,
    // and a moving to a is no change.
    b->dispatchFocusChange(b, a);
    EXPECT_TRUE(a->isFocused());
    a->dispatchFocusChange(a, b);
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(Widget::getFocusedWidget(), b);
    // Three changes were requested but only two events are logged, since the middle request
    // changed nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"event ->a", "event a>b"}));

    // A destroyed widget is never left as the focused one.
    b->removeFromParent();
    // Removal from the parent gives up the scene's reference and draining gives up the pool's,
    // which destroys b. The pointer must not be used after this.
    drainPool();
    EXPECT_EQ(Widget::getFocusedWidget(), nullptr);
}

TEST_F(WidgetTreeTest, NextFocusHookChoosesTheNextWidget)
{
    Widget* a = named(scene, "a");
    Widget* b = named(scene, "b");
    // With no hook set, the current widget passed in is handed back.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::RIGHT, b), b);
    a->setNextFocusHook(
        [b](Widget::FocusDirection direction) { return direction == Widget::FocusDirection::RIGHT ? b : nullptr; });
    // Starts with focus on a, so that b being focused afterwards can only come from the search
    // below.
    a->dispatchFocusChange(nullptr, a);
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::RIGHT, a), b);
    // The search is more than a query: it also moved focus to the widget the hook chose.
    EXPECT_TRUE(b->isFocused());
    // The hook answers null for any direction but RIGHT, and here there is no current widget to
    // fall back on either.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::LEFT, nullptr), nullptr);
}

} // namespace
