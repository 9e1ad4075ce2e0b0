/*
 * Draws clipped scrolling widgets, drives them with simulated touches and checks what reaches the
 * screen. Two tests build plain coloured blocks, render, drag and render again, sampling single
 * pixels on both sides of the widget's edges. The third compares a whole picture with a stored
 * one. Movement after a release is given its time by stepping the scheduler, so a test steps it
 * before checking where things came to rest, and renders again before reading pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Color4B.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using engine::ui::Layout;
using engine::ui::ListView;
using engine::ui::PageView;
using Phase = engine::EventTouch::Phase;

class ScrollViewPixelTest : public widgetrender::WidgetRenderTest {
protected:
    static Layout* block(float width, float height, const Color3B& colour)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(width, height));
        layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        layout->setBackGroundColor(colour);
        return layout;
    }

    // Steps the scheduler by a fixed 1/60 s per frame without drawing, so movement covers the same
    // time on each run however fast the machine is; frames(90) is 1.5 s.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            director->getScheduler()->update(1.0f / 60.0f);
        }
    }
};

TEST_F(ScrollViewPixelTest, TheInnerContainerShowsOnlyThroughTheView)
{
    // Both clipping types must give the same pixels. The list is built anew for each pass and
    // removed at its end, so it can't show up in the next pass's black areas.
    for (Layout::ClippingType type : {Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR}) {
        SCOPED_TRACE(static_cast<int>(type));
        // A 200 x 100 window at (100, 100) onto four 40-point rows that overhang it on the right.
        ListView* list = ListView::create();
        list->setContentSize(Size(200, 100));
        list->setPosition(Vec2(100, 100));
        list->setClippingType(type);
        list->setGravity(ListView::Gravity::LEFT);
        for (const Color3B& colour : {Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(0, 0, 255),
                 Color3B(255, 255, 0)}) {
            list->pushBackCustomItem(block(260, 40, colour));
        }
        scene->addChild(list);
        renderScene();
        // Rows stack down from the view's top at y 200: red covers 160 to 200, green 120 to 160,
        // blue 80 to 120, yellow 40 to 80. The view ends at y 100, so blue shows at 105 but not at
        // 95. Likewise x 299 is the last column inside, while 330 is cut although the row runs on
        // to 360.
        expectPixels({
            {200, 190, 255, 0, 0},
            {200, 130, 0, 255, 0},
            {200, 105, 0, 0, 255},
            // The rest of the third row, the fourth, and the rows' right ends are cut off.
            {200, 95, 0, 0, 0},
            {200, 60, 0, 0, 0},
            {330, 150, 0, 0, 0},
            {299, 150, 0, 255, 0},
        });

        // Held 50 points up: the first row leaves at the top, the fourth comes in below.
        touch(Phase::BEGAN, 200, 150);
        // The moves add up to 50 points, within the 60 by which the rows (160) exceed the view
        // (100), so the list isn't pulled past its end.
        touch(Phase::MOVED, 200, 175);
        touch(Phase::MOVED, 200, 200);
        renderScene();
        // With everything 50 higher, green covers 170 to 210, blue 130 to 170 and yellow 90 to
        // 130. Green at y 210 and yellow at 95 would show if clipping failed.
        expectPixels({
            {200, 199, 0, 255, 0},
            {200, 150, 0, 0, 255},
            {200, 101, 255, 255, 0},
            {200, 210, 0, 0, 0},
            {200, 95, 0, 0, 0},
        });
        touch(Phase::ENDED, 200, 200);
        list->removeFromParent();
    }
}

TEST_F(ScrollViewPixelTest, APageViewShowsTheNeighbouringPageOnlyWithinItself)
{
    PageView* view = PageView::create();
    view->setContentSize(Size(300, 200));
    view->setPosition(Vec2(100, 100));
    // The pages have no size of their own; the samples below need the view to stretch each one to
    // its 300 x 200.
    view->addPage(block(0, 0, Color3B(255, 0, 0)));
    view->addPage(block(0, 0, Color3B(0, 255, 0)));
    scene->addChild(view);
    // The pages take their places at the first draw.
    renderScene();
    touch(Phase::BEGAN, 300, 200);
    // The drag totals 100 points to the left, which brings the border between the pages from x 400
    // to 300. The green page would reach x 600, so black at 450 proves the cut at 400.
    touch(Phase::MOVED, 250, 200);
    touch(Phase::MOVED, 200, 200);
    renderScene();
    expectPixels({
        {150, 150, 255, 0, 0},
        {299, 150, 255, 0, 0},
        {301, 150, 0, 255, 0},
        {399, 150, 0, 255, 0},
        {450, 150, 0, 0, 0},
        {250, 305, 0, 0, 0},
    });
    touch(Phase::ENDED, 200, 200);
    // Let go a third of a page along, the view must carry on to the second page, not fall back; 13
    // frames allow it about 0.22 s.
    frames(13);
    EXPECT_EQ(view->getCurPageIndex(), 1);
    renderScene();
    expectPixels({{150, 150, 0, 255, 0}, {399, 150, 0, 255, 0}});
}

// A letter list as the mail screen shows one, flicked part of the way down.
TEST_F(ScrollViewPixelTest, AScrolledListMatchesItsGolden)
{
    scene->addChild(engine::LayerColor::create(engine::Color4B(70, 110, 140, 255)));
    Layout* panel = block(420, 380, Color3B(250, 226, 180));
    panel->setPosition(Vec2(215, 65));
    scene->addChild(panel);

    ListView* list = ListView::create();
    list->setContentSize(Size(380, 300));
    // Inside the panel at (215, 65), this puts the list at x 235 to 615 and y 85 to 385 on screen,
    // so the touches at x 425 run up its middle.
    list->setPosition(Vec2(20, 20));
    list->setItemsMargin(8);
    list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
    list->setBounceEnabled(true);
    panel->addChild(list);
    const std::string font = gameFontPath();
    // Twelve rows of 56 with eleven gaps of 8 make 760 points against 300 visible, so the flick
    // stays far from the end.
    for (int i = 1; i <= 12; ++i) {
        Layout* row = block(360, 56, i % 2 != 0 ? Color3B(255, 244, 222) : Color3B(246, 232, 205));
        engine::Label* title =
            engine::Label::createWithTTF("第 " + std::to_string(i) + " 封信  Letter " + std::to_string(i), font, 24);
        title->setTextColor(engine::Color4B(120, 60, 20, 255));
        title->setAnchorPoint(Vec2(0, 0.5f));
        title->setPosition(Vec2(16, 28));
        row->addChild(title);
        Layout* coin = block(28, 28, Color3B(240, 180, 40));
        coin->setPosition(Vec2(316, 14));
        row->addChild(coin);
        list->pushBackCustomItem(row);
    }
    Layout* title = block(420, 40, Color3B(200, 110, 50));
    title->setPosition(Vec2(0, 340));
    panel->addChild(title);

    renderScene();
    // A flick up that the list carries on with, then comes to rest.
    touch(Phase::BEGAN, 425, 150);
    // A frame passes before each move, so the finger travels 10 points per 1/60 s; without it the
    // whole drag would take no scheduler time.
    for (int i = 1; i <= 4; ++i) {
        frames(1);
        touch(Phase::MOVED, 425, 150 + 10.0f * static_cast<float>(i));
    }
    touch(Phase::ENDED, 425, 190);
    frames(90);
    // Only a list at rest gives a repeatable picture, and these checks tell one still moving from
    // a drawing difference.
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_FALSE(list->isBouncing());
    renderScene();
    screenshot("widgets_scrolled_list.png");
    expectMatchesGolden("widgets_scrolled_list", 2);
}

} // namespace
