/*
 * Exercises a scrolling view: how its inner container is sized and placed, how drags, throws,
 * bounces and cancels move it, and when it leaves a drag to the container around it. The window()
 * helper builds a view of 200 x 100, and the content's position is read relative to it: with the
 * top shown, y is 100 minus the content's height, and with the bottom shown it is 0. Time is fed
 * by frames(), so speeds, throws and bounces follow from the number of frames a test runs. Events
 * other than SCROLLING are gathered in scrollEvents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/WidgetSeek.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/widgets/ScrollFixture.h"

namespace {

using engine::ui::Layout;
using engine::ui::ScrollView;
using Direction = ScrollView::Direction;
using ScrollEvent = ScrollView::EventType;
using widgettest::Phase;
using widgettest::Size;
using widgettest::Vec2;
using widgettest::Widget;

const char* eventName(ScrollEvent type)
{
    // Indexed by the enum's value, so the order must be that of the enum, and a value past the
    // last name would read outside the array.
    static const char* const names[] = {"TO_TOP", "TO_BOTTOM", "TO_LEFT", "TO_RIGHT", "SCROLLING", "BOUNCE_TOP",
        "BOUNCE_BOTTOM", "BOUNCE_LEFT", "BOUNCE_RIGHT"};
    return names[static_cast<int>(type)];
}

class ScrollViewTest : public widgettest::ScrollFixture {
protected:
    // A 200 x 100 window with its lower-left corner at (100, 100) in the scene.
    ScrollView* window(Direction direction, Size inner, engine::Node* parent = nullptr)
    {
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size(200, 100));
        view->setPosition(Vec2(100, 100));
        view->setDirection(direction);
        (parent != nullptr ? parent : scene)->addChild(view);
        view->setInnerContainerSize(inner);
        // SCROLLING is left out, so that a test can compare the edge and bounce events without
        // counting moves. The listener comes after the set-up, which therefore adds no events.
        view->addEventListener([this](engine::Ref*, ScrollEvent type) {
            if (type != ScrollEvent::SCROLLING) {
                scrollEvents.emplace_back(eventName(type));
            }
        });
        return view;
    }

    static Vec2 innerPosition(const ScrollView* view) { return view->getInnerContainer()->getPosition(); }

    std::vector<std::string> scrollEvents;
};

TEST_F(ScrollViewTest, TheInnerContainerCoversTheViewAndShowsItsTopFirst)
{
    // Both sides of the size asked for are raised to at least the view's: 600 x 80 becomes 600 x
    // 100. The y follows from the top edges meeting, so a height of 400 gives 100 - 400 = -300.
    const struct {
        const char* name;
        Direction direction;
        Size asked;
        Size size;
        Vec2 position;
    } cases[] = {
        {"smaller than the view", Direction::VERTICAL, Size(50, 50), Size(200, 100), Vec2(0, 0)},
        {"taller", Direction::VERTICAL, Size(200, 400), Size(200, 400), Vec2(0, -300)},
        {"wider", Direction::HORIZONTAL, Size(600, 80), Size(600, 100), Vec2(0, 0)},
        {"both", Direction::BOTH, Size(600, 400), Size(600, 400), Vec2(0, -300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = window(c.direction, c.asked);
        EXPECT_TRUE(view->getInnerContainerSize().equals(c.size));
        EXPECT_EQ(innerPosition(view), c.position);
        // A new size of the view itself brings the top edges together again.
        view->getInnerContainer()->setPosition(Vec2(-10, -20));
        // The size is the same as before, but setting it still brings the content's top back to
        // 100.
        view->setContentSize(Size(200, 100));
        EXPECT_EQ(view->getInnerContainer()->getTopBoundary(), 100);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ResizingTheContentKeepsTheShownPartInPlace)
{
    // Showing the top: it stays shown when the content grows or shrinks below it.
    ScrollView* column = window(Direction::VERTICAL, Size(200, 400));
    column->setInnerContainerSize(Size(200, 700));
    EXPECT_EQ(innerPosition(column), Vec2(0, -600));
    column->jumpToPercentVertical(100);
    // Shrinking while the bottom shows would leave a gap under the content: closed.
    column->setInnerContainerSize(Size(200, 300));
    // The bottom was shown, with the content's top at 400. Keeping that top would leave the new
    // bottom at 400 - 300 = 100, so the content drops to 0 and its top to 300.
    EXPECT_EQ(column->getInnerContainer()->getBottomBoundary(), 0);
    EXPECT_EQ(column->getInnerContainer()->getTopBoundary(), 300);

    // Sideways the content grows to the right of what shows; shrinking it while its
    // right end shows keeps that end at the view's edge.
    ScrollView* row = window(Direction::HORIZONTAL, Size(500, 100));
    row->jumpToPercentHorizontal(100);
    EXPECT_EQ(row->getInnerContainer()->getRightBoundary(), 200);
    // The left edge at 200 - 500 = -300 stays, and the 300 new points lie beyond the view's right
    // edge.
    row->setInnerContainerSize(Size(800, 100));
    EXPECT_EQ(innerPosition(row), Vec2(-300, 0));
    row->jumpToPercentHorizontal(100);
    // From x = 200 - 800 = -600, a width of 400 would end at -200, outside the view altogether;
    // the content is moved right until it ends at 200.
    row->setInnerContainerSize(Size(400, 100));
    EXPECT_EQ(row->getInnerContainer()->getRightBoundary(), 200);
}

TEST_F(ScrollViewTest, JumpsPlaceTheContentWithinItsEnds)
{
    ScrollView* view = window(Direction::BOTH, Size(600, 400));
    // The content can move 600 - 200 = 400 sideways and 400 - 100 = 300 upright. Percentages count
    // from the top left, so 50 gives x = -400 / 2 = -200 and y = -300 + 150 = -150.
    const struct {
        const char* name;
        float vertical, horizontal;
        Vec2 position;
    } percents[] = {
        {"top left", 0, 0, Vec2(0, -300)},
        {"bottom right", 100, 100, Vec2(-400, 0)},
        {"middle", 50, 50, Vec2(-200, -150)},
    };
    for (const auto& c : percents) {
        SCOPED_TRACE(c.name);
        view->jumpToPercentVertical(c.vertical);
        view->jumpToPercentHorizontal(c.horizontal);
        EXPECT_EQ(innerPosition(view), c.position);
    }
    // Past the far ends a destination stops at them.
    view->jumpToDestination(Vec2(-5000, -5000));
    EXPECT_EQ(innerPosition(view), Vec2(-400, -300));
    view->jumpToDestination(Vec2(-30, -40));
    EXPECT_EQ(innerPosition(view), Vec2(-30, -40));
}

TEST_F(ScrollViewTest, ChildrenLiveInTheInnerContainer)
{
    ScrollView* view = window(Direction::VERTICAL, Size(200, 400));
    Widget* row = addWidget(view, 100, 350, 180, 40, "row");
    row->setTag(7);
    // The child is handed to the container, and counting, searching and removing through the view
    // go there too; the container itself is not counted.
    EXPECT_EQ(row->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildrenCount(), 1u);
    EXPECT_EQ(view->getChildren().front(), row);
    EXPECT_EQ(view->getChildByName("row"), row);
    EXPECT_EQ(view->getChildByTag(7), row);
    EXPECT_EQ(engine::ui::WidgetSeek::findByName(view, "row"), row);
    view->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(view->getInnerContainer()->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), Layout::Type::VERTICAL);
    view->removeAllChildren();
    EXPECT_EQ(view->getInnerContainer()->getChildrenCount(), 0u);
}

TEST_F(ScrollViewTest, AFlickStartsAtTheCappedSpeedAndDeceleratesForASecond)
{
    // 100 points in 0.05 s: 2000 points/s, capped at 1000; then 1000²/(2 × 1000) = 500
    // more points. Each view starts at the end the flick moves away from.
    const struct {
        const char* name;
        Direction direction;
        Size inner;
        float startPercent;
        Vec2 drag;
        Vec2 travel;
    } cases[] = {
        {"up", Direction::VERTICAL, Size(200, 3000), 0, Vec2(0, 100), Vec2(0, 600)},
        {"down", Direction::VERTICAL, Size(200, 3000), 100, Vec2(0, -100), Vec2(0, -600)},
        {"left", Direction::HORIZONTAL, Size(3000, 100), 0, Vec2(-100, 0), Vec2(-600, 0)},
        {"right", Direction::HORIZONTAL, Size(3000, 100), 100, Vec2(100, 0), Vec2(600, 0)},
        // Both ways: along the drag, 0.6 × (60, 80).
        {"diagonal", Direction::BOTH, Size(3000, 3000), 50, Vec2(-60, 80), Vec2(-360, 480)},
    };
    // The diagonal drag is 100 long, so its direction is (-0.6, 0.8), and 600 points along it give
    // (-360, 480).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = window(c.direction, c.inner);
        view->jumpToPercentVertical(c.startPercent);
        view->jumpToPercentHorizontal(c.startPercent);
        const Vec2 start = innerPosition(view);
        drag(Vec2(200, 150), Vec2(200, 150) + c.drag, 3);
        // The release itself moves nothing: before the next frame the content has followed just
        // the finger.
        EXPECT_NEAR(innerPosition(view).x, start.x + c.drag.x, 1e-3);
        EXPECT_NEAR(innerPosition(view).y, start.y + c.drag.y, 1e-3);
        ASSERT_TRUE(view->isAutoScrolling());
        // 58 frames are about 0.967 s and 61 about 1.017 s, on either side of the second in which
        // 1000 points/s fall to 0.
        frames(58);
        EXPECT_TRUE(view->isAutoScrolling());
        frames(3);
        EXPECT_FALSE(view->isAutoScrolling());
        EXPECT_NEAR(innerPosition(view).x, start.x + c.travel.x, 1.0);
        EXPECT_NEAR(innerPosition(view).y, start.y + c.travel.y, 1.0);
        // The content is 3000 long, so 600 points end well before the far edge. The listener was
        // set before the jumps, so this also shows that a jump to an end reports no edge event.
        EXPECT_EQ(scrollEvents, std::vector<std::string>{});
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, WithBounceBothWaysAPulledCornerComesBack)
{
    ScrollView* view = window(Direction::BOTH, Size(600, 400));
    view->setBounceEnabled(true);
    // From the top-left end, pulled right and down past both edges.
    drag(Vec2(150, 150), Vec2(250, 60), 5);
    EXPECT_GT(view->getInnerContainer()->getLeftBoundary(), 0);
    EXPECT_LT(view->getInnerContainer()->getTopBoundary(), 100);
    ASSERT_TRUE(view->isBouncing());
    // 13 frames are about 0.217 s, past the 0.2 s a bounce takes; both axes must have arrived by
    // then.
    frames(13);
    EXPECT_FALSE(view->isBouncing());
    EXPECT_NEAR(view->getInnerContainer()->getLeftBoundary(), 0, 1e-3);
    EXPECT_NEAR(view->getInnerContainer()->getTopBoundary(), 100, 1e-3);
}

TEST_F(ScrollViewTest, APressWithoutSlideTimeThrowsNothing)
{
    ScrollView* view = window(Direction::VERTICAL, Size(200, 3000));
    const Vec2 start = innerPosition(view);
    touch(Phase::BEGAN, 200, 150);
    // No frame runs between press and release, so no time has passed to divide the 40 points by.
    // The move itself still counts, but no speed may come of it.
    touch(Phase::MOVED, 200, 190);
    touch(Phase::ENDED, 200, 190);
    EXPECT_EQ(innerPosition(view), start + Vec2(0, 40));
    EXPECT_FALSE(view->isAutoScrolling());
    frames(5);
    EXPECT_EQ(innerPosition(view), start + Vec2(0, 40));
}

TEST_F(ScrollViewTest, WithoutBounceTheContentStopsExactlyAtItsEnds)
{
    // The content has 400 - 100 = 300 points to move. The first drag goes 490 up from y = -300 and
    // is stopped at 0; the second pulls down 490 from the top, where y is -300 already and stays.
    const struct {
        const char* name;
        Vec2 from, to;
        float y;
        const char* event;
    } cases[] = {
        {"pushed up past the bottom", Vec2(200, 110), Vec2(200, 600), 0, "TO_BOTTOM"},
        {"pulled down past the top", Vec2(200, 190), Vec2(200, -300), -300, "TO_TOP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = window(Direction::VERTICAL, Size(200, 400));
        scrollEvents.clear();
        drag(c.from, c.to, 10);
        EXPECT_FLOAT_EQ(innerPosition(view).y, c.y);
        ASSERT_FALSE(scrollEvents.empty());
        EXPECT_EQ(scrollEvents.back(), c.event);
        // The half second would show a throw or a bounce that started in spite of the stop.
        frames(30);
        EXPECT_FLOAT_EQ(innerPosition(view).y, c.y);
        EXPECT_FALSE(view->isBouncing());
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, WithBounceAPulledEdgeComesBackInAFifthOfASecond)
{
    ScrollView* view = window(Direction::VERTICAL, Size(200, 400));
    view->setBounceEnabled(true);
    // Pulled far down: the top edge goes no lower than two thirds of the view.
    drag(Vec2(200, 190), Vec2(200, 20), 5);
    // The drag of 170 points would put the edge at -70. It stops at 66.7, a third of the view's
    // height below its resting place.
    EXPECT_NEAR(view->getInnerContainer()->getTopBoundary(), 100.0f * 2 / 3, 1e-3);
    ASSERT_TRUE(view->isBouncing());
    EXPECT_FALSE(view->isAutoScrolling());
    scrollEvents.clear();
    frames(11);
    EXPECT_TRUE(view->isBouncing());
    EXPECT_LT(view->getInnerContainer()->getTopBoundary(), 100);
    frames(2);
    EXPECT_FALSE(view->isBouncing());
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getTopBoundary(), 100);
    EXPECT_EQ(scrollEvents, std::vector<std::string>{"BOUNCE_TOP"});

    // A press stops a bounce where it is; the release starts it again.
    drag(Vec2(200, 190), Vec2(200, 20), 5);
    frames(3);
    ASSERT_TRUE(view->isBouncing());
    const float held = innerPosition(view).y;
    touch(Phase::BEGAN, 200, 150);
    EXPECT_FALSE(view->isBouncing());
    frames(3);
    EXPECT_EQ(innerPosition(view).y, held);
    // No move came with this press, so there is no throw, but the edge is still out of place.
    touch(Phase::ENDED, 200, 150);
    EXPECT_TRUE(view->isBouncing());
}

TEST_F(ScrollViewTest, ADragAcrossAChildScrollsAndCancelsItsPress)
{
    // The button hears the moves in both cases. The difference lies at the end: once the view
    // scrolls, the press is cancelled rather than ended, so letting go does not count as a click.
    // The wobble is too short for the view to take it, and the content stays put.
    const struct {
        const char* name;
        float dy;
        std::vector<std::string> events;
        float scrolled;
    } cases[] = {
        {"a 30-point drag", 30, {"BEGAN", "MOVED", "MOVED", "MOVED", "CANCELED"}, 30},
        {"a 3-point wobble", 3, {"BEGAN", "MOVED", "MOVED", "MOVED", "ENDED"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = window(Direction::VERTICAL, Size(200, 400));
        // The row's centre sits 50 points from the inner container's top, at y 150 in the scene.
        Widget* button = addWidget(view, 100, 350, 180, 40);
        events.clear();
        record(button);
        const float start = innerPosition(view).y;
        drag(Vec2(200, 150), Vec2(200, 150 + c.dy), 3);
        EXPECT_EQ(events, c.events);
        EXPECT_FLOAT_EQ(innerPosition(view).y - start, c.scrolled);
        view->removeFromParent();
    }
}

// The window lost focus mid-drag: the system cancels the touch on the row it began on,
// and the list must not stay pulled past its end until the next touch.
TEST_F(ScrollViewTest, ASystemCancelOnAChildLetsThePulledListComeBack)
{
    const struct {
        const char* name;
        Vec2 to; // from the press on the row at (200, 150)
        bool topEdge; // which edge comes back: the top to the view's top, or the bottom to 0
    } cases[] = {
        {"pulled down past the top", Vec2(200, 60), true},
        {"pulled up past the bottom", Vec2(200, 190), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 130 is just 30 more than the view, so a drag of 40 up already pulls the bottom edge 10
        // above 0 while the finger stays inside the view.
        ScrollView* view = window(Direction::VERTICAL, Size(200, 130));
        view->setBounceEnabled(true);
        // The row's centre sits at y 150 in the scene with the content's top shown.
        Widget* button = addWidget(view, 100, 80, 180, 40);
        events.clear();
        record(button);
        drag(Vec2(200, 150), c.to, 4, false);
        const engine::ui::Layout* inner = view->getInnerContainer();
        ASSERT_GT(std::fabs(c.topEdge ? inner->getTopBoundary() - 100 : inner->getBottomBoundary()), 5.0f);
        touch(Phase::CANCELLED, c.to.x, c.to.y);
        EXPECT_EQ(events.back(), "CANCELED");
        EXPECT_TRUE(view->isBouncing());
        frames(15);
        EXPECT_FALSE(view->isBouncing());
        // The 100 added to the bottom gives both edges one expected value, and it keeps the
        // comparison off 0, where EXPECT_FLOAT_EQ allows next to no rounding error.
        EXPECT_FLOAT_EQ(c.topEdge ? inner->getTopBoundary() : inner->getBottomBoundary() + 100, 100);
        view->removeFromParent();
    }
}

// Records the moves a view hands on to the container around it.
class OuterContainer : public Layout {
public:
    static OuterContainer* create() { return engine::createAutoreleased<OuterContainer>(); }
    void interceptTouchEvent(TouchEventType event, Widget* sender, engine::Touch* touch) override
    {
        if (event == TouchEventType::MOVED) {
            ++movesHandedOn;
        }
        Layout::interceptTouchEvent(event, sender, touch);
    }
    int movesHandedOn = 0;
};

TEST_F(ScrollViewTest, TheScrollLockHandsCrossDragsToTheOuterContainer)
{
    // In the vertical view (-8, 1) is 7 more sideways than upright, over the limit of 5. The move
    // that sets the lock is not handed on, so 3 moves give 2. Where (1, 25) comes first, the view
    // is committed, and (60, 25) no longer locks it though it is 35 over. The horizontal view
    // works the same with the axes swapped, but commits after 10 points.
    const struct {
        const char* name;
        Direction direction;
        std::vector<Vec2> moves; // from the press at (200, 150)
        int handedOn;
    } cases[] = {
        {"vertical view, vertical drag", Direction::VERTICAL, {{0, 10}, {0, 25}, {3, 40}}, 0},
        // Sideways by more than 5 over the vertical: locked from the next move on.
        {"vertical view, sideways drag", Direction::VERTICAL, {{-8, 1}, {-20, 1}, {-40, 2}}, 2},
        // Committed after 20 vertical points: sideways moves later stay with the view.
        {"vertical view, committed first", Direction::VERTICAL, {{1, 25}, {60, 25}, {90, 25}}, 0},
        {"horizontal view, drag right commits", Direction::HORIZONTAL, {{15, 0}, {15, 40}, {15, 80}}, 0},
        {"horizontal view, drag left commits", Direction::HORIZONTAL, {{-15, 0}, {-15, 25}, {-15, 40}, {-15, 60}}, 0},
        // Mostly vertical before 10 points sideways: handed on from the next move on.
        {"horizontal view, vertical drag", Direction::HORIZONTAL, {{-3, 9}, {-15, 25}, {-15, 40}}, 2},
        {"both ways never locks", Direction::BOTH, {{-15, 0}, {-15, 25}, {-15, 60}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OuterContainer* outer = OuterContainer::create();
        scene->addChild(outer);
        window(c.direction, Size(600, 400), outer);
        touch(Phase::BEGAN, 200, 150);
        for (const Vec2& move : c.moves) {
            touch(Phase::MOVED, 200 + move.x, 150 + move.y);
        }
        touch(Phase::ENDED, 200 + c.moves.back().x, 150 + c.moves.back().y);
        EXPECT_EQ(outer->movesHandedOn, c.handedOn);
        outer->removeFromParent();
    }
}

// A map dragged towards its later levels: the finger starts aslant, then turns partly
// vertical. The view follows either way alike, and hands nothing to the container around.
TEST_F(ScrollViewTest, AHorizontalViewFollowsAnAslantDragEitherWay)
{
    for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side > 0 ? "to the right" : "to the left");
        OuterContainer* outer = OuterContainer::create();
        scene->addChild(outer);
        ScrollView* view = window(Direction::HORIZONTAL, Size(600, 100), outer);
        // The middle, x = -200, leaves 200 points of room both ways, so a drag of 75 meets no end.
        view->jumpToPercentHorizontal(50);
        const float start = innerPosition(view).x;
        touch(Phase::BEGAN, 200, 150);
        // The first move is 11 sideways, past the 10 that commit the view. That is why the second,
        // 20 down against 14 sideways, does not lock it although it is 6 over.
        for (const Vec2& move : {Vec2(11, -3), Vec2(14, -20), Vec2(40, -25), Vec2(75, -30)}) {
            touch(Phase::MOVED, 200 + side * move.x, 150 + move.y);
            EXPECT_NEAR(innerPosition(view).x - start, side * move.x, 1e-3);
        }
        touch(Phase::ENDED, 200 + side * 75, 120);
        EXPECT_EQ(outer->movesHandedOn, 0);
        outer->removeFromParent();
    }
}

TEST_F(ScrollViewTest, AClonedViewHasTheSettingsAndTheChildrenOfItsModel)
{
    ScrollView* model = window(Direction::HORIZONTAL, Size(700, 100));
    model->setBounceEnabled(true);
    model->setLayoutType(Layout::Type::HORIZONTAL);
    addWidget(model, 50, 50, 40, 40, "cell");
    auto* copy = dynamic_cast<ScrollView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "ScrollView");
    EXPECT_TRUE(copy->getInnerContainerSize().equals(Size(700, 100)));
    EXPECT_EQ(copy->getDirection(), Direction::HORIZONTAL);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    // The child is copied into the copy's own container; a count of 1 also shows that the model's
    // container did not come along as a child.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren().front()->getParent(), copy->getInnerContainer());
    EXPECT_EQ(copy->getChildren().front()->getName(), "cell");
}

TEST_F(ScrollViewTest, UnknownDirectionsAreRefused)
{
    const testsupport::LogCapture log;
    ScrollView* view = window(Direction::HORIZONTAL, Size(700, 100));
    view->setDirection(static_cast<Direction>(7));
    EXPECT_EQ(view->getDirection(), Direction::HORIZONTAL);
    EXPECT_TRUE(log.contains("direction 7 is unknown"));
}

TEST_F(ScrollViewTest, TheContainersAreMadeByTheirClassNames)
{
    for (const char* name : {"ScrollView", "ListView", "PageView"}) {
        SCOPED_TRACE(name);
        engine::Ref* made = engine::ObjectFactory::getInstance()->createObject(name);
        auto* widget = dynamic_cast<Widget*>(made);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getDescription(), name);
        EXPECT_TRUE(widget->isTouchEnabled());
        // The static_cast has no check at run time, so a name added to the list must stand for a
        // class derived from Layout.
        EXPECT_TRUE(static_cast<Layout*>(widget)->isClippingEnabled());
    }
}

} // namespace
