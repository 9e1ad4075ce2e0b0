/*
 * Routes keyboard events to a press or a release callback. Both start empty and are assigned after
 * create; the lambda given to the base class leads to onKeyboardEvent, which picks one by the
 * event's pressed state.
 */
#include "engine/core/EventListenerKeyboard.h"

namespace engine {

const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__eng_keyboard";

EventListenerKeyboard::EventListenerKeyboard() = default;

EventListenerKeyboard::~EventListenerKeyboard() = default;

EventListenerKeyboard* EventListenerKeyboard::create()
{
    return createAutoreleased<EventListenerKeyboard>();
}

bool EventListenerKeyboard::init()
{
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, [this](Event* event) { onKeyboardEvent(event); });
}

void EventListenerKeyboard::onKeyboardEvent(Event* event) const
{
    if (event == nullptr || event->getType() != Event::Type::KEYBOARD) {
        return;
    }
    const auto* keyboardEvent = static_cast<const EventKeyboard*>(event);
    // Binding by reference avoids copying the std::function for each key event.
    const KeyCallback& callback = keyboardEvent->isPressed() ? onKeyPressed : onKeyReleased;
    if (callback) {
        callback(keyboardEvent->getKeyCode(), event);
    }
}

bool EventListenerKeyboard::checkAvailable()
{
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    // A new listener has its own lambda, so only the two callbacks need copying.
    EventListenerKeyboard* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace engine
