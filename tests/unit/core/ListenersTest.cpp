/*
 * Checks the event listener kinds: their starting state, when they count as available, how they
 * route events and what a clone takes over. A listener carries typed callbacks that users assign,
 * and handleEvent reaches them through a generic callback, except in the touch listeners, which
 * have none. Clones share the behaviour of the original's callbacks but start with fresh
 * registration state. Listeners come from create() or clone() and belong to the release pool, so a
 * test that empties the pool early must retain what it still needs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Acceleration.h"
#include "engine/core/EventAcceleration.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerAcceleration.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Touch.h"

using namespace engine;

namespace {

class Listeners : public ::testing::Test {
protected:
    // Deletes the pooled listeners after each test, along with the callbacks in them that capture
    // that test's local variables.
    void TearDown() override { ReleasePoolStack::destroyInstance(); }
};

TEST_F(Listeners, KindsHaveTheirTypeIdAndStartUnregisteredPausedEnabled)
{
    // One row per kind. The first four have a fixed id, while a custom listener uses the event
    // name it was created with.
    const struct {
        EventListener* listener;
        EventListener::Type type;
        const char* id;
    } cases[] = {
        {EventListenerTouchOneByOne::create(), EventListener::Type::TOUCH_ONE_BY_ONE, "__eng_touch_one_by_one"},
        {EventListenerTouchAllAtOnce::create(), EventListener::Type::TOUCH_ALL_AT_ONCE, "__eng_touch_all_at_once"},
        {EventListenerKeyboard::create(), EventListener::Type::KEYBOARD, "__eng_keyboard"},
        {EventListenerAcceleration::create(nullptr), EventListener::Type::ACCELERATION, "__eng_acceleration"},
        {EventListenerCustom::create("director_after_draw", nullptr), EventListener::Type::CUSTOM,
            "director_after_draw"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.listener, nullptr) << c.id;
        EXPECT_EQ(c.listener->getType(), c.type) << c.id;
        EXPECT_EQ(c.listener->getListenerID(), c.id);
        EXPECT_FALSE(c.listener->isRegistered()) << c.id;
        EXPECT_TRUE(c.listener->isPaused()) << c.id;
        EXPECT_TRUE(c.listener->isEnabled()) << c.id;
        EXPECT_EQ(c.listener->getFixedPriority(), 0) << c.id;
        EXPECT_EQ(c.listener->getAssociatedNode(), nullptr) << c.id;
        EXPECT_EQ(c.listener->getReferenceCount(), 1u) << c.id; // autoreleased
    }
    EXPECT_EQ(EventListener::MOUSE_LISTENER_ID, "__eng_mouse");
    EXPECT_EQ(EventListener::FOCUS_LISTENER_ID, "__eng_focus_event");
    EXPECT_EQ(EventListener::CONTROLLER_LISTENER_ID, "__eng_controller");
}

TEST_F(Listeners, AvailabilityFollowsTheCallbacks)
{
    // For one-by-one touches onTouchBegan is the callback that counts: a listener with just
    // onTouchEnded stays unavailable.
    auto* oneByOne = EventListenerTouchOneByOne::create();
    oneByOne->onTouchEnded = [](Touch*, Event*) {};
    EXPECT_FALSE(oneByOne->checkAvailable());
    oneByOne->onTouchBegan = [](Touch*, Event*) { return true; };
    EXPECT_TRUE(oneByOne->checkAvailable());

    // The all-at-once kind has no such required callback; a cancel handler on its own is enough.
    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    EXPECT_FALSE(allAtOnce->checkAvailable());
    allAtOnce->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
    EXPECT_TRUE(allAtOnce->checkAvailable());

    auto* keyboard = EventListenerKeyboard::create();
    EXPECT_FALSE(keyboard->checkAvailable());
    keyboard->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
    EXPECT_TRUE(keyboard->checkAvailable());

    // Available even though it was created with a null callback, in contrast to the custom
    // listener below.
    EXPECT_TRUE(EventListenerAcceleration::create(nullptr)->checkAvailable());

    auto* custom = EventListenerCustom::create("name", nullptr);
    EXPECT_FALSE(custom->checkAvailable());
    // Availability follows the current value of the public field, so a callback assigned after
    // creation counts.
    custom->onCustomEvent = [](EventCustom*) {};
    EXPECT_TRUE(custom->checkAvailable());
}

TEST_F(Listeners, KeyboardListenerRoutesPressAndReleaseAndSkipsUnsetCallbacks)
{
    // The event's second constructor argument decides the route: true goes to onKeyPressed, false
    // to onKeyReleased. Only the release handler is set, so three events must leave a single
    // entry, "released 6", where 6 is the numeric value of KEY_BACK.
    auto* listener = EventListenerKeyboard::create();
    std::vector<std::string> calls;
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event* event) {
        calls.push_back("released " + std::to_string(static_cast<int>(code)));
        EXPECT_EQ(event->getType(), Event::Type::KEYBOARD);
    };
    EventKeyboard press(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_BACK, false);
    EventCustom stranger("not a key");
    listener->handleEvent(&press); // no onKeyPressed: ignored
    listener->handleEvent(&release);
    listener->handleEvent(&stranger); // wrong kind: ignored
    EXPECT_EQ(calls, (std::vector<std::string>{"released 6"}));
}

TEST_F(Listeners, CustomListenerReceivesTheEventOfItsName)
{
    EventCustom* received = nullptr;
    auto* listener = EventListenerCustom::create("director_after_draw", [&](EventCustom* e) { received = e; });
    EventCustom event("director_after_draw");
    // The listener's id and the event's name are the same text, which is what ties the two
    // together.
    EXPECT_EQ(listener->getListenerID(), event.getEventName());
    listener->handleEvent(&event);
    EXPECT_EQ(received, &event);

    // Calling an empty std::function throws std::bad_function_call, so the listener has to test
    // its callback first.
    auto* silent = EventListenerCustom::create("director_after_draw", nullptr);
    EXPECT_NO_THROW(silent->handleEvent(&event));
}

TEST_F(Listeners, AccelerationListenerPassesTheSampleAndIgnoresAnEmptyCallback)
{
    const Acceleration* seen = nullptr;
    double x = 0.0;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* sample, Event*) {
        seen = sample;
        x = sample->x;
    });
    EventAcceleration event(Acceleration(0.75, 0, 0, 1));
    listener->handleEvent(&event);
    // Compares addresses, not values: the callback gets the event's own sample rather than a copy,
    // so the pointer is good for as long as the event lives.
    EXPECT_EQ(seen, &event.getAcceleration());
    EXPECT_DOUBLE_EQ(x, 0.75);

    auto* empty = EventListenerAcceleration::create(nullptr);
    EXPECT_NO_THROW(empty->handleEvent(&event));

    // A callback set after creation is the one called.
    seen = nullptr;
    empty->onAcceleration = [&](Acceleration* sample, Event*) { seen = sample; };
    empty->handleEvent(&event);
    EXPECT_EQ(seen, &event.getAcceleration());
}

TEST_F(Listeners, TouchListenersHaveNoGenericCallback)
{
    // Touch callbacks take touches as well as an event, so they don't fit the generic form.
    // handleEvent on such a listener must simply do nothing.
    EXPECT_FALSE(EventListenerTouchOneByOne::create()->hasEventCallback());
    EXPECT_FALSE(EventListenerTouchAllAtOnce::create()->hasEventCallback());
    EventCustom event("x");
    EXPECT_NO_THROW(EventListenerTouchOneByOne::create()->handleEvent(&event));
}

// What a dispatcher does to a listener it registers and resumes.
void markRegisteredAndRunning(EventListener* listener)
{
    // Each value set here differs from that of a new listener, so a clone that copied any of them
    // would fail expectFreshCopy.
    listener->setRegistered(true);
    listener->setPaused(false);
    listener->setFixedPriority(-3);
    // Any non-null address will do, since the tests just compare it with null. This relies on the
    // setter storing the pointer without following it.
    listener->setAssociatedNode(reinterpret_cast<Node*>(0x1000));
    listener->setEnabled(false);
}

// Type and id must match the original, while registration, pause, enabled flag, priority and node
// must be back at their starting values. ASSERT_NE needs a void function and, on failure, leaves
// this helper rather than the calling test.
void expectFreshCopy(const EventListener* copy, const EventListener* original)
{
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getType(), original->getType());
    EXPECT_EQ(copy->getListenerID(), original->getListenerID());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_EQ(copy->getFixedPriority(), 0);
    EXPECT_EQ(copy->getAssociatedNode(), nullptr);
}

TEST_F(Listeners, OneByOneCloneCopiesCallbacksAndSwallowButClaimsNothing)
{
    auto* original = EventListenerTouchOneByOne::create();
    int began = 0;
    // Counts its calls and returns true. Because began is captured by reference, a call through
    // the clone shows up in the same counter.
    original->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    original->setSwallowTouches(true);
    Touch touch;
    // A claimed touch belongs to a gesture in progress on the original. The clone must start with
    // an empty list, or it would seem to own a touch it never accepted.
    original->getClaimedTouches().push_back(&touch);
    markRegisteredAndRunning(original);

    auto* copy = original->clone();
    expectFreshCopy(copy, original);
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_TRUE(copy->getClaimedTouches().empty());
    EXPECT_TRUE(copy->onTouchBegan(&touch, nullptr));
    EXPECT_EQ(began, 1);
    // A callback that was unset on the original stays unset on the clone.
    EXPECT_FALSE(copy->onTouchMoved);
}

TEST_F(Listeners, ClonesOfTheOtherKindsCallTheSameCallbacks)
{
    // All four clones write to this one list, so the final comparison shows that each callback ran
    // once and in the order of the calls.
    std::vector<std::string> calls;

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    allAtOnce->onTouchesMoved = [&](const std::vector<Touch*>&, Event*) { calls.push_back("moved"); };
    markRegisteredAndRunning(allAtOnce);
    auto* allCopy = allAtOnce->clone();
    expectFreshCopy(allCopy, allAtOnce);
    // Called directly because this kind has no generic callback; the three kinds below go through
    // handleEvent, which also tests the generic callback of the clone.
    allCopy->onTouchesMoved({}, nullptr);
    EXPECT_FALSE(allCopy->onTouchesBegan);

    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { calls.push_back("pressed"); };
    markRegisteredAndRunning(keyboard);
    auto* keyCopy = keyboard->clone();
    expectFreshCopy(keyCopy, keyboard);
    EventKeyboard press(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    keyCopy->handleEvent(&press);

    auto* acceleration = EventListenerAcceleration::create([&](Acceleration*, Event*) { calls.push_back("acc"); });
    markRegisteredAndRunning(acceleration);
    auto* accCopy = acceleration->clone();
    expectFreshCopy(accCopy, acceleration);
    EventAcceleration sample(Acceleration(0, 0, 1, 0));
    accCopy->handleEvent(&sample);

    auto* custom = EventListenerCustom::create("game_event", [&](EventCustom*) { calls.push_back("custom"); });
    markRegisteredAndRunning(custom);
    auto* customCopy = custom->clone();
    expectFreshCopy(customCopy, custom);
    // The custom callback is copied as well, since availability depends on it.
    EXPECT_TRUE(customCopy->checkAvailable());
    EventCustom event("game_event");
    customCopy->handleEvent(&event);

    EXPECT_EQ(calls, (std::vector<std::string>{"moved", "pressed", "acc", "custom"}));
}

TEST_F(Listeners, CloneOutlivesItsOriginal)
{
    auto* original = EventListenerKeyboard::create();
    int pressed = 0;
    original->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++pressed; };
    auto* copy = original->clone();
    // Lifts the copy to two references. Emptying the pool takes one away, leaving the copy alive
    // while the original, held by the pool alone, is deleted.
    copy->retain();
    ReleasePoolStack::destroyInstance(); // the original goes
    EventKeyboard press(EventKeyboard::KeyCode::KEY_BACK, true);
    copy->handleEvent(&press); // the copy's generic callback must not reach the original
    EXPECT_EQ(pressed, 1);
    // Gives back the last reference and deletes the copy. The fixture destroys the pool again
    // afterwards, so destroyInstance must tolerate a repeated call.
    copy->release();
}

} // namespace
