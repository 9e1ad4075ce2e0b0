/*
 * Keeps the state common to all listener kinds: init stores the callback, type and id, and
 * handleEvent forwards events to that callback.
 */
#include "engine/core/EventListener.h"

namespace engine {

const EventListener::ListenerID EventListener::MOUSE_LISTENER_ID = "__eng_mouse";
const EventListener::ListenerID EventListener::FOCUS_LISTENER_ID = "__eng_focus_event";
const EventListener::ListenerID EventListener::CONTROLLER_LISTENER_ID = "__eng_controller";

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

// Leaves the fixed priority and the associated node untouched.
bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback)
{
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable()
{
    return static_cast<bool>(_onEvent);
}

void EventListener::handleEvent(Event* event) const
{
    // Calling an empty std::function throws std::bad_function_call, so an unset callback is
    // skipped.
    if (_onEvent) {
        _onEvent(event);
    }
}

} // namespace engine
