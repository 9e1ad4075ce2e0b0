/*
 * Wraps a callback for accelerometer samples as an event listener. Creation stores the callback
 * and hands the base class a lambda that forwards to onEvent, which checks the event, downcasts it
 * and passes on its acceleration pointer with the event itself.
 */
#include "engine/core/EventListenerAcceleration.h"

#include "engine/core/EventAcceleration.h"

namespace engine {

const EventListener::ListenerID EventListenerAcceleration::LISTENER_ID = "__eng_acceleration";

EventListenerAcceleration::EventListenerAcceleration() = default;

EventListenerAcceleration::~EventListenerAcceleration() = default;

EventListenerAcceleration* EventListenerAcceleration::create(const AccelerationCallback& callback)
{
    return createAutoreleased<EventListenerAcceleration>(callback);
}

bool EventListenerAcceleration::init(const AccelerationCallback& callback)
{
    onAcceleration = callback;
    // The lambda holds a raw this, so it must not run once this listener is destroyed.
    return EventListener::init(Type::ACCELERATION, LISTENER_ID, [this](Event* event) { onEvent(event); });
}

void EventListenerAcceleration::onEvent(Event* event) const
{
    if (!onAcceleration || event == nullptr || event->getType() != Event::Type::ACCELERATION) {
        return;
    }
    auto* accelerationEvent = static_cast<EventAcceleration*>(event);
    onAcceleration(accelerationEvent->getAccelerationPointer(), event);
}

bool EventListenerAcceleration::checkAvailable()
{
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    // Going through create gives the copy a lambda bound to itself.
    return create(onAcceleration);
}

} // namespace engine
