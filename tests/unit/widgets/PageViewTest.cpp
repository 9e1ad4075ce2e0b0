/*
 * Checks how a paging view lays out its pages, follows a drag, settles on a page and tells its
 * listeners. The pages() helper supplies a view of 300 x 200 already laid out, and the tests then
 * press, drag and run frames through the scroll fixture. A turn is reported when the slide ends,
 * not when the finger lifts, so the tests run 13 frames of 1/60 s, about 0.217 s, to get past a
 * slide of 0.2 s before they read the events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/widgets/ScrollFixture.h"

namespace {

using engine::Ref;
using engine::ui::Layout;
using engine::ui::PageView;
using engine::ui::ScrollView;
using widgettest::Phase;
using widgettest::Size;
using widgettest::Vec2;
using widgettest::Widget;

// An old-style listener that logs into the same list as the function callback.
class TurnTarget : public Ref {
public:
    // The vector is borrowed, so it must outlive the target.
    explicit TurnTarget(std::vector<std::string>* log)
        : _log(log)
    {
    }
    void onTurn(Ref* /*sender*/, PageView::EventType /*type*/) { _log->push_back("selector"); }

private:
    std::vector<std::string>* _log;
};

class PageViewTest : public widgettest::ScrollFixture {
protected:
    // Three pages 300 x 200, the view's lower-left corner at (100, 100), laid out as
    // the next draw lays them out.
    PageView* pages(int count = 3)
    {
        PageView* view = PageView::create();
        view->setContentSize(Size(300, 200));
        view->setPosition(Vec2(100, 100));
        scene->addChild(view);
        for (int i = 0; i < count; ++i) {
            view->addPage(panel(0, 0, 0, 0, "page" + std::to_string(i)));
        }
        view->doLayout();
        view->addEventListener([this](Ref*, PageView::EventType) { turns.emplace_back("TURNING"); });
        return view;
    }

    // The pages' x positions, to a thousandth of a point.
    static std::vector<float> pageXs(const PageView* view)
    {
        std::vector<float> xs;
        for (const Layout* page : view->getPages()) {
            // A slide moves the pages in small steps frame by frame, and the rounding lets the
            // tests compare whole vectors exactly.
            xs.push_back(std::round(page->getPositionX() * 1000.0f) / 1000.0f);
        }
        return xs;
    }

    std::vector<std::string> turns;
};

TEST_F(PageViewTest, AReleaseTurnsOrSettlesByHowFarThePagesWent)
{
    // The limit between turning and sliding back lies at a sixth of the width, 300 / 6 = 50
    // points, so 60 and 40 fall on either side of it.
    const struct {
        const char* name;
        int startPage;
        float dx;
        ptrdiff_t page;
    } cases[] = {
        {"60 left turns to the next page", 0, -60, 1},
        {"40 left slides back", 0, -40, 0},
        {"60 right turns to the previous page", 2, 60, 1},
        {"40 right slides back", 2, 40, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageView* view = pages();
        view->setCurPageIndex(c.startPage);
        turns.clear();
        drag(Vec2(250, 200), Vec2(250 + c.dx, 200), 3);
        // 11 frames are about 0.183 s, still inside the slide; the 2 more pass its end, and the
        // turn is reported then and once.
        frames(11);
        EXPECT_TRUE(turns.empty());
        frames(2);
        EXPECT_EQ(turns, std::vector<std::string>{"TURNING"});
        EXPECT_EQ(view->getCurPageIndex(), c.page);
        EXPECT_NEAR(view->getPage(c.page)->getPositionX(), 0, 1e-3);
        EXPECT_NEAR(view->getPage(0)->getPositionX(), -300.0f * static_cast<float>(c.page), 1e-3);
        view->removeFromParent();
    }
}

TEST_F(PageViewTest, TheEdgePagesStayAtTheViewsEdgesWhileDragged)
{
    PageView* view = pages();
    // The release is held back so that the pages can be read while the finger is still down. The
    // first page would stand at 100 if it followed the drag.
    drag(Vec2(250, 200), Vec2(350, 200), 4, false);
    EXPECT_EQ(pageXs(view), (std::vector<float>{0, 300, 600}));
    touch(Phase::ENDED, 350, 200);
    // Settling on the page it shows is a turn too, on the next frame.
    frames(1);
    EXPECT_EQ(turns, std::vector<std::string>{"TURNING"});

    view->setCurPageIndex(2);
    drag(Vec2(250, 200), Vec2(150, 200), 4, false);
    // The last page's left edge is at 0, so its right one is at 300; following the drag would
    // bring it to 200 and open a gap.
    EXPECT_FLOAT_EQ(view->getPage(2)->getRightBoundary(), 300);
    touch(Phase::ENDED, 150, 200);
}

TEST_F(PageViewTest, JumpsAndSlidesToPages)
{
    const testsupport::LogCapture log;
    PageView* view = pages();
    std::vector<std::string> calls;
    TurnTarget target(&calls);
    // Both listeners write to one vector, so the order in it is the order of the calls.
    view->addEventListenerPageView(&target, engine::ui::pageViewEventSelector(&TurnTarget::onTurn));
    view->addEventListener([&calls](Ref*, PageView::EventType) { calls.emplace_back("callback"); });

    view->setCurPageIndex(2);
    EXPECT_EQ(pageXs(view), (std::vector<float>{-600, -300, 0}));
    frames(2);
    // A jump moves the pages without a report, even after two frames.
    EXPECT_TRUE(calls.empty());

    // The slide lasts 0.2 s whatever the distance; the old-style listener hears first.
    view->scrollToPage(0);
    EXPECT_EQ(view->getCurPageIndex(), 0);
    frames(6);
    // Six frames are half the slide: page 0 started at -600 and has covered 300 of the 600 points.
    EXPECT_NEAR(view->getPage(0)->getPositionX(), -300, 1e-2);
    frames(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"selector", "callback"}));
    EXPECT_EQ(pageXs(view), (std::vector<float>{0, 300, 600}));

    calls.clear();
    view->scrollToPage(0);
    // The page is already in place, so there is no distance to cover, yet the listeners are told
    // on the next frame.
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"selector", "callback"}));

    // Both indices are outside 0..2 and are refused: the page shown stays 0.
    view->setCurPageIndex(3);
    view->scrollToPage(-1);
    EXPECT_EQ(view->getCurPageIndex(), 0);
    EXPECT_TRUE(log.contains("no page 3 among 3"));
    EXPECT_TRUE(log.contains("no page -1 among 3 to scroll to"));
}

TEST_F(PageViewTest, ASidewaysDragOnAButtonTurnsThePageAndCancelsThePress)
{
    PageView* view = pages();
    // A button in the middle of the first page, at (250, 200) in the scene.
    Widget* button = addWidget(view->getPage(0), 150, 100, 80, 40);
    record(button);
    drag(Vec2(250, 200), Vec2(190, 203), 3);
    // The button still hears the moves, but the release reaches it as a cancel, so it does not
    // count as a click.
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "MOVED", "MOVED", "MOVED", "CANCELED"}));
    frames(13);
    EXPECT_EQ(view->getCurPageIndex(), 1);
    EXPECT_EQ(turns, std::vector<std::string>{"TURNING"});

    // A press that barely moves stays the button's.
    view->setCurPageIndex(0);
    events.clear();
    drag(Vec2(250, 200), Vec2(254, 200), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "MOVED", "MOVED", "ENDED"}));
}

// The window lost focus mid-swipe: the system cancels the touch on the button it began on.
// The pages settle as after a release instead of staying between two pages.
TEST_F(PageViewTest, ASystemCancelMidSwipeLetsThePagesSettle)
{
    const struct {
        const char* name;
        float dx;
        ptrdiff_t page;
        std::vector<float> xs;
    } cases[] = {
        {"a third of the way to the next page", -100, 1, {-300, 0, 300}},
        {"less than a sixth: back", -30, 0, {0, 300, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageView* view = pages();
        Widget* button = addWidget(view->getPage(0), 150, 100, 80, 40);
        events.clear();
        turns.clear();
        record(button);
        drag(Vec2(250, 200), Vec2(250 + c.dx, 200), 4, false);
        ASSERT_FLOAT_EQ(pageXs(view).front(), c.dx);
        touch(Phase::CANCELLED, 250 + c.dx, 200);
        EXPECT_EQ(events.back(), "CANCELED");
        frames(13);
        EXPECT_EQ(view->getCurPageIndex(), c.page);
        EXPECT_EQ(pageXs(view), c.xs);
        EXPECT_EQ(turns, std::vector<std::string>{"TURNING"});
        view->removeFromParent();
    }
}

TEST_F(PageViewTest, AListInsideAPageHandsASidewaysDragToThePages)
{
    PageView* view = pages();
    ScrollView* list = ScrollView::create();
    list->setContentSize(Size(200, 150));
    list->setPosition(Vec2(50, 25));
    view->getPage(0)->addChild(list);
    list->setInnerContainerSize(Size(200, 600));
    const float listY = list->getInnerContainer()->getPositionY();
    // Mostly sideways from the start: the list keeps the first move only.
    drag(Vec2(250, 200), Vec2(160, 202), 6);
    // The drag rises 2 points in 6 moves, so the first move gives the list 1/3 of a point. It also
    // goes 15 points sideways, which makes the list let go; the 75 points that follow are still
    // more than the 50 a turn needs.
    EXPECT_NEAR(list->getInnerContainer()->getPositionY() - listY, 2.0f / 6.0f, 1e-3);
    frames(13);
    EXPECT_EQ(view->getCurPageIndex(), 1);
    EXPECT_EQ(turns, std::vector<std::string>{"TURNING"});
}

TEST_F(PageViewTest, PagesAreAddedOnceAndLaidOutWhenTheViewHasASize)
{
    const testsupport::LogCapture log;
    PageView* view = PageView::create();
    scene->addChild(view);
    Layout* first = panel(0, 0, 10, 10);
    view->addPage(first);
    view->addPage(first);
    view->addPage(panel(0, 0, 10, 10));
    view->addPage(nullptr);
    // Four calls leave two pages: the repeated page and the null one are dropped.
    EXPECT_EQ(view->getPages().size(), 2u);
    EXPECT_EQ(view->getChildrenCount(), 2u);
    EXPECT_TRUE(log.contains("addPage with no page"));

    view->setContentSize(Size(300, 200));
    view->doLayout();
    EXPECT_EQ(pageXs(view), (std::vector<float>{0, 300}));
    EXPECT_TRUE(first->getContentSize().equals(Size(300, 200)));

    // A page taken out is no page any more; the index stays within the pages.
    view->setCurPageIndex(1);
    // The page removed is the one shown, so the index has to fall back from 1 to the last page
    // left, 0.
    view->removePage(view->getPage(1));
    view->doLayout();
    EXPECT_EQ(view->getPages().size(), 1u);
    EXPECT_EQ(view->getCurPageIndex(), 0);
    EXPECT_EQ(pageXs(view), (std::vector<float>{0}));
    // The view places its pages itself, so a request for another layout type is ignored.
    view->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), Layout::Type::ABSOLUTE);
}

TEST_F(PageViewTest, AClonedViewHasCopiesOfThePages)
{
    PageView* model = pages(2);
    addWidget(model->getPage(1), 10, 10, 5, 5, "inside");
    auto* copy = dynamic_cast<PageView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPages().size(), 2u);
    EXPECT_NE(copy->getPage(0), model->getPage(0));
    EXPECT_EQ(copy->getPage(1)->getName(), "page1");
    EXPECT_EQ(copy->getPage(1)->getChildByName("inside")->getName(), "inside");
    EXPECT_TRUE(copy->isClippingEnabled());
    scene->addChild(copy);
    copy->doLayout();
    // No listener was added to the copy; the event that arrives shows that the clone took over the
    // model's callback.
    copy->scrollToPage(1);
    frames(13);
    EXPECT_EQ(turns, std::vector<std::string>{"TURNING"});
}

} // namespace
