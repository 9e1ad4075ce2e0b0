/*
 * Checks the input data types that are handed to listeners: Touch, which tracks one finger's
 * start, previous and current points, and the Event classes for touch, custom, acceleration, focus
 * and keyboard. The events are built directly on the stack and read back, with no dispatcher
 * involved. Several tests pin who owns the data: touches, user data and widgets are held as bare
 * pointers, whereas an acceleration sample is copied.
 */
#include <gtest/gtest.h>

#include "engine/core/Acceleration.h"
#include "engine/core/EventAcceleration.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventFocus.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventTouch.h"
#include "engine/director/Touch.h"

using namespace engine;

namespace {

TEST(Touch, NewTouchIsEmpty)
{
    Touch touch;
    EXPECT_EQ(touch.getID(), 0);
    EXPECT_FALSE(touch.isStartPointCaptured());
    EXPECT_EQ(touch.getLocationInView(), Vec2::ZERO);
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2::ZERO);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2::ZERO);
}

TEST(Touch, StartIsTheFirstPointAndPreviousFollowsCurrent)
{
    Touch touch;
    touch.setTouchPoint(3, 1.0f, 1.0f);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_TRUE(touch.isStartPointCaptured());
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(1, 1));
    EXPECT_EQ(touch.getLocationInView(), Vec2(1, 1));
    // The previous point is whatever the current one was before the call, here still the zero of a
    // new touch. The first delta is therefore measured from the origin.
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(0, 0));

    touch.setTouchPoint(3, 2.0f, 2.0f);
    touch.setTouchPoint(3, 3.0f, 3.0f);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(1, 1));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(2, 2));
    EXPECT_EQ(touch.getLocationInView(), Vec2(3, 3));
    // The delta is current minus previous, (3,3) - (2,2) = (1,1); measured from the start it would
    // be (2,2).
    EXPECT_EQ(touch.getDeltaInView(), Vec2(1, 1));
}

TEST(Events, EachKindHasItsTypeAndStartsUnstoppedWithoutTarget)
{
    EventTouch touch;
    EventCustom custom("director_after_draw");
    EventAcceleration acceleration(Acceleration(0.1, 0.2, 0.3, 4.0));
    EventFocus focus(nullptr, nullptr);
    EventKeyboard keyboard(EventKeyboard::KeyCode::KEY_BACK, false);

    // The table holds base pointers, so type, stop flag and target are read as a listener that
    // knows only Event would read them.
    const struct {
        const Event* event;
        Event::Type type;
    } cases[] = {
        {&touch, Event::Type::TOUCH},
        {&custom, Event::Type::CUSTOM},
        {&acceleration, Event::Type::ACCELERATION},
        {&focus, Event::Type::FOCUS},
        {&keyboard, Event::Type::KEYBOARD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.event->getType(), c.type);
        EXPECT_FALSE(c.event->isStopped());
        EXPECT_EQ(c.event->getCurrentTarget(), nullptr);
    }
    custom.stopPropagation();
    EXPECT_TRUE(custom.isStopped());
}

TEST(Events, TouchEventStartsEmptyWithRoomForFiveTouches)
{
    EventTouch event;
    EXPECT_TRUE(event.getTouches().empty());
    // At least five, not exactly five, because a vector may reserve more than it was asked for.
    EXPECT_GE(event.getTouches().capacity(), 5u);
    Touch a;
    Touch b;
    // The reference counts stay at 1, so whoever sets the touches must keep them alive for as long
    // as the event is read.
    event.setTouches({&a, &b});
    event.setPhase(EventTouch::Phase::ENDED);
    EXPECT_EQ(event.getPhase(), EventTouch::Phase::ENDED);
    ASSERT_EQ(event.getTouches().size(), 2u);
    EXPECT_EQ(event.getTouches()[1], &b);
    EXPECT_EQ(a.getReferenceCount(), 1u); // not retained
}

TEST(Events, CustomEventHasItsNameAndNullUserData)
{
    EventCustom event("director_after_update");
    EXPECT_EQ(event.getEventName(), "director_after_update");
    EXPECT_EQ(event.getUserData(), nullptr);
    int payload = 7;
    // The event gives back the same address, so the payload has to outlive its readers.
    event.setUserData(&payload);
    EXPECT_EQ(event.getUserData(), &payload);
}

TEST(Events, FocusEventTakesTheLosingWidgetFirst)
{
    // Made-up addresses are enough here: the two pointers are only compared, and no widget has to
    // be built.
    auto* a = reinterpret_cast<ui::Widget*>(0x1000);
    auto* b = reinterpret_cast<ui::Widget*>(0x2000);
    EventFocus event(a, b);
    EXPECT_EQ(event.getWidgetLoseFocus(), a);
    EXPECT_EQ(event.getWidgetGetFocus(), b);
}

TEST(Events, AccelerationEventHoldsACopyOfTheSample)
{
    Acceleration sample(0.5, -1.0, 0.25, 12.5);
    EventAcceleration event(sample);
    // Changed after the event was built; a reference to the sample would show 9.0 below instead of
    // 0.5.
    sample.x = 9.0;
    EXPECT_DOUBLE_EQ(event.getAcceleration().x, 0.5);
    EXPECT_DOUBLE_EQ(event.getAcceleration().y, -1.0);
    EXPECT_DOUBLE_EQ(event.getAcceleration().z, 0.25);
    EXPECT_DOUBLE_EQ(event.getAcceleration().timestamp, 12.5);
}

TEST(Events, KeyboardEventCarriesKeyAndPressedFlag)
{
    EventKeyboard press(EventKeyboard::KeyCode::KEY_BACK, true);
    // Pins the number behind the key code, so a shift in the enum's numbering fails here.
    EXPECT_EQ(static_cast<int>(press.getKeyCode()), 6);
    EXPECT_TRUE(press.isPressed());
}

} // namespace
