/*
 * Sends touches through the dispatcher of a running scene and checks which widget takes them and
 * what its listeners and the containers above it hear. A touch is claimed or passed over when it
 * begins, and its later phases go to the widget that claimed it. Listeners append to the fixture's
 * event list and containers to a list handed to them, so whole sequences can be compared, order
 * included. The remaining tests cover highlighting, clipping, and handlers that remove their own
 * widget.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "tests/unit/widgets/WidgetFixture.h"

namespace {

using engine::Node;
using engine::Ref;
using widgettest::Phase;
using widgettest::TouchType;
using widgettest::Widget;

class WidgetTouchTest : public widgettest::WidgetFixture {};

// A container that records what its children tell it and may clip their touches.
class ContainerWidget : public Widget {
public:
    // Returns an autoreleased container, so the caller must add it to a parent to keep it. The log
    // is borrowed and has to outlive the container's last touch.
    static ContainerWidget* create(std::vector<std::string>* log, bool clips)
    {
        auto* widget = new ContainerWidget();
        widget->init();
        widget->autorelease();
        widget->_log = log;
        widget->_clips = clips;
        return widget;
    }

    // Logs before calling the base version, which hands the event on to the next widget up. That
    // puts inner containers ahead of outer ones in the log; without the base call the outer ones
    // would hear nothing.
    void interceptTouchEvent(TouchEventType event, Widget* sender, engine::Touch* touch) override
    {
        _log->push_back(getName() + " saw " + sender->getName() + ":" + widgettest::touchTypeName(event));
        Widget::interceptTouchEvent(event, sender, touch);
    }

protected:
    // Fixed at creation, so one class can play both the clipping and the non-clipping panel.
    bool clipsChildTouches() const override { return _clips; }

private:
    std::vector<std::string>* _log = nullptr;
    bool _clips = false;
};

// An old-style listener that logs into the same list as the function callback.
class SelectorTarget : public Ref {
public:
    // Keeps only a pointer to the list, which must outlive this target.
    explicit SelectorTarget(std::vector<std::string>* log)
        : _log(log)
    {
    }
    void onTouch(Ref* /*sender*/, Widget::TouchEventType type)
    {
        _log->push_back(std::string("selector:") + widgettest::touchTypeName(type));
    }

private:
    std::vector<std::string>* _log;
};

// What a release turns into depends on where the finger is by then: inside the widget it gives
// ENDED, outside CANCELED. Dragging out and back in therefore still counts as a tap. A touch that
// begins outside is never claimed, so its end goes unheard too.
TEST_F(WidgetTouchTest, EventSequencesFollowTheFingerAndTheHighlight)
{
    struct Step {
        Phase phase;
        float x, y;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"tap", {{Phase::BEGAN, 100, 100}, {Phase::ENDED, 100, 100}}, {"BEGAN", "ENDED"}},
        {"drag out, back in, release",
            {{Phase::BEGAN, 100, 100}, {Phase::MOVED, 300, 100}, {Phase::MOVED, 110, 90}, {Phase::ENDED, 110, 90}},
            {"BEGAN", "MOVED", "MOVED", "ENDED"}},
        {"drag out, release outside", {{Phase::BEGAN, 100, 100}, {Phase::MOVED, 300, 100}, {Phase::ENDED, 300, 100}},
            {"BEGAN", "MOVED", "CANCELED"}},
        {"cancelled by the system", {{Phase::BEGAN, 100, 100}, {Phase::CANCELLED, 100, 100}}, {"BEGAN", "CANCELED"}},
        // The content rectangle spans 75..125 x 80..120; its edges count.
        {"on the corner", {{Phase::BEGAN, 75, 120}, {Phase::ENDED, 125, 80}}, {"BEGAN", "ENDED"}},
        {"just outside", {{Phase::BEGAN, 74.5f, 100}, {Phase::ENDED, 74.5f, 100}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets an empty log and a fresh widget, which is removed again below so that it
        // can't catch the next row's touches.
        events.clear();
        Widget* widget = addWidget(scene, 100, 100, 50, 40);
        record(widget);
        for (const Step& step : c.steps) {
            touch(step.phase, step.x, step.y);
        }
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(widget->isHighlighted());
        widget->removeFromParent();
    }
}

// No listener is set here: the highlight follows the finger by itself.
TEST_F(WidgetTouchTest, HighlightFollowsTheFingerWhilePressed)
{
    Widget* widget = addWidget(scene, 100, 100, 50, 40);
    touch(Phase::BEGAN, 100, 100);
    EXPECT_TRUE(widget->isHighlighted());
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    // (200, 200) lies outside the widget's 75..125 x 80..120; the next move brings the finger back
    // in.
    touch(Phase::MOVED, 200, 200);
    EXPECT_FALSE(widget->isHighlighted());
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);
    touch(Phase::MOVED, 101, 101);
    EXPECT_TRUE(widget->isHighlighted());
    touch(Phase::ENDED, 101, 101);
    EXPECT_FALSE(widget->isHighlighted());
    // The began position keeps the first point through all the moves, while the end position is
    // that of the release. The tolerance allows for rounding, as touch points pass through the
    // projection.
    EXPECT_NEAR(widget->getTouchBeganPosition().x, 100, 1e-3);
    EXPECT_NEAR(widget->getTouchBeganPosition().y, 100, 1e-3);
    EXPECT_NEAR(widget->getTouchEndPosition().x, 101, 1e-3);
    EXPECT_NEAR(widget->getTouchEndPosition().y, 101, 1e-3);
}

// Each row taps the same point twice, before and after one change. The first tap must go to front
// and the second to back.
TEST_F(WidgetTouchTest, UnreachableWidgetsLeaveTheTouchToTheWidgetBehind)
{
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. All of them take
        // the three nodes, and each uses only the one it changes.
        void (*spoil)(Widget* front, Widget* frontParent, Node* plainParent);
    } cases[] = {
        {"disabled", [](Widget* front, Widget*, Node*) { front->setEnabled(false); }},
        {"disabled ancestor widget", [](Widget*, Widget* parent, Node*) { parent->setEnabled(false); }},
        {"invisible plain ancestor", [](Widget*, Widget*, Node* plain) { plain->setVisible(false); }},
        {"invisible", [](Widget* front, Widget*, Node*) { front->setVisible(false); }},
        {"touches off", [](Widget* front, Widget*, Node*) { front->setTouchEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        Widget* back = addWidget(scene, 100, 100, 100, 100, "back");
        record(back);
        // front sits in a non-widget node inside a widget, drawn over back.
        Widget* frontParent = addWidget(scene, 100, 100, 200, 200, "frontParent");
        // This widget covers the tapped point as well. With its own touches on, it could take the
        // tap meant for back once front is out of play.
        frontParent->setTouchEnabled(false);
        // With anchor and position at the origin, coordinates inside this parent match those of
        // the scene, which puts front right over back.
        frontParent->setAnchorPoint(engine::Vec2::ZERO);
        frontParent->setPosition(engine::Vec2::ZERO);
        Node* plain = Node::create();
        frontParent->addChild(plain);
        Widget* front = addWidget(plain, 100, 100, 50, 50, "front");
        record(front);

        tap(100, 100);
        // Proves that front really covers back; without this check, a misplaced front would let
        // the second half pass for the wrong reason.
        EXPECT_EQ(events, (std::vector<std::string>{"front:BEGAN", "front:ENDED"})) << "before";
        events.clear();
        c.spoil(front, frontParent, plain);
        tap(100, 100);
        EXPECT_EQ(events, (std::vector<std::string>{"back:BEGAN", "back:ENDED"}));
        back->removeFromParent();
        frontParent->removeFromParent();
    }
}

// Disabling a widget keeps new touches away but doesn't cut off one it has already claimed, so a
// listener that saw BEGAN also gets its closing event.
TEST_F(WidgetTouchTest, WidgetDisabledDuringATouchStillHearsItsEnd)
{
    Widget* widget = addWidget(scene, 100, 100, 50, 40);
    record(widget);
    touch(Phase::BEGAN, 100, 100);
    widget->setEnabled(false);
    touch(Phase::MOVED, 102, 100);
    touch(Phase::ENDED, 102, 100);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "MOVED", "ENDED"}));
}

TEST_F(WidgetTouchTest, FunctionCallbackRunsBeforeTheSelector)
{
    Widget* widget = addWidget(scene, 100, 100, 50, 40);
    record(widget);
    // Writes into the same list as the function callback, which makes the order of the two
    // visible.
    SelectorTarget target(&events);
    widget->addTouchEventListener(&target, engine::ui::touchEventSelector(&SelectorTarget::onTouch));
    touch(Phase::BEGAN, 100, 100);
    // Leaves the widget, so the release below reaches both listeners as CANCELED rather than
    // ENDED.
    touch(Phase::MOVED, 300, 300);
    touch(Phase::ENDED, 300, 300);
    EXPECT_EQ(events,
        (std::vector<std::string>{"BEGAN", "selector:BEGAN", "MOVED", "selector:MOVED", "CANCELED",
            "selector:CANCELED"}));
}

// A system cancel reaches the parents too, so that containers end the drag.
TEST_F(WidgetTouchTest, ParentsHearTheirChildrensTouchesAndTheSystemCancel)
{
    // Both containers share this list, so it also shows the order: for every event the inner one
    // hears before the outer.
    std::vector<std::string> seen;
    ContainerWidget* outer = ContainerWidget::create(&seen, false);
    outer->setName("outer");
    scene->addChild(outer);
    ContainerWidget* inner = ContainerWidget::create(&seen, false);
    inner->setName("inner");
    outer->addChild(inner);
    // The button has no listener of its own; the containers hear of its touches all the same.
    addWidget(inner, 100, 100, 50, 40, "button");

    touch(Phase::BEGAN, 100, 100);
    touch(Phase::MOVED, 101, 100);
    touch(Phase::ENDED, 101, 100);
    // A second touch with the same touch point; it can start afresh because the first one has
    // ended.
    touch(Phase::BEGAN, 100, 100);
    touch(Phase::CANCELLED, 100, 100);
    EXPECT_EQ(seen,
        (std::vector<std::string>{"inner saw button:BEGAN", "outer saw button:BEGAN", "inner saw button:MOVED",
            "outer saw button:MOVED", "inner saw button:ENDED", "outer saw button:ENDED", "inner saw button:BEGAN",
            "outer saw button:BEGAN", "inner saw button:CANCELED", "outer saw button:CANCELED"}));
}

TEST_F(WidgetTouchTest, ClippingContainersHideTheirChildrenOutsideThemselves)
{
    // Never read, but the containers write to it whenever they hear a touch.
    std::vector<std::string> unused;
    // A clipping panel 0..100 x 0..100 holds a clipping-free panel and, inside it, a
    // widget 50..150 x 50..150 that sticks out of the clipping panel.
    ContainerWidget* clipping = ContainerWidget::create(&unused, true);
    clipping->ignoreContentAdaptWithSize(false);
    clipping->setContentSize(engine::Size(100, 100));
    clipping->setAnchorPoint(engine::Vec2::ZERO);
    scene->addChild(clipping);
    // Stands between the clipping panel and the widget, so the clipping has to be found further up
    // than the direct parent.
    ContainerWidget* free = ContainerWidget::create(&unused, false);
    clipping->addChild(free);
    Widget* widget = addWidget(free, 100, 100, 100, 100);
    record(widget);

    // (120, 120) is inside the widget but outside the clipping panel's 0..100, so nobody hears it;
    // (90, 90) lies inside both.
    tap(120, 120);
    EXPECT_TRUE(events.empty());
    tap(90, 90);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED"}));
}

// Both widgets cover the same area, and the one added later lies on top and is asked first. Back
// is recorded as well, so that a touch leaking through would show up in the list.
TEST_F(WidgetTouchTest, SwallowedTouchNeverReachesTheWidgetBehind)
{
    Widget* back = addWidget(scene, 100, 100, 50, 40, "back");
    Widget* front = addWidget(scene, 100, 100, 50, 40, "front");
    record(back);
    record(front);
    tap(100, 100);
    EXPECT_EQ(events, (std::vector<std::string>{"front:BEGAN", "front:ENDED"}));
}

// Under AddressSanitizer: a handler that closes the pop-up holding its widget.
TEST_F(WidgetTouchTest, HandlerMayRemoveItsWidgetsTree)
{
    // One run per event type, since the tree may vanish at any stage of a touch.
    for (const TouchType closeOn : {TouchType::BEGAN, TouchType::MOVED, TouchType::ENDED, TouchType::CANCELED}) {
        SCOPED_TRACE(widgettest::touchTypeName(closeOn));
        events.clear();
        Node* popup = Node::create();
        scene->addChild(popup);
        Widget* widget = addWidget(popup, 100, 100, 50, 40);
        // The closure holds the pop-up as a bare pointer, which dangles after the removal. It is
        // used only on the closing event, and each type comes at most once per run.
        widget->addTouchEventListener([this, popup, closeOn](Ref*, TouchType type) {
            events.push_back(widgettest::touchTypeName(type));
            if (type == closeOn) {
                popup->removeFromParent();
            }
        });
        // Only the scene holds the pop-up: removing it frees the whole tree at once,
        // but for the widget's own hold.
        drainPool();
        // With any other reference left, the removal would not free the pop-up and the run would
        // prove nothing.
        ASSERT_EQ(popup->getReferenceCount(), 1u);

        touch(Phase::BEGAN, 100, 100);
        // To get a CANCELED, the finger must leave the widget before the release: x = 300 is
        // outside 75..125, while 101 stays inside.
        touch(Phase::MOVED, closeOn == TouchType::CANCELED ? 300.0f : 101.0f, 100);
        touch(Phase::ENDED, closeOn == TouchType::CANCELED ? 300.0f : 101.0f, 100);
        // Stops here on an empty list, because calling back() on one is undefined.
        ASSERT_FALSE(events.empty());
        // The closing event must also be the last: phases sent after the removal no longer reach
        // the handler.
        EXPECT_EQ(events.back(), widgettest::touchTypeName(closeOn));
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
}

} // namespace
