/*
 * Passes custom events to a callback, using the event name as the listener id. The base class gets
 * a lambda leading to onEvent, which filters by event type before the downcast; it does not
 * compare names.
 */
#include "engine/core/EventListenerCustom.h"

#include "engine/core/EventCustom.h"

namespace engine {

EventListenerCustom::EventListenerCustom() = default;

EventListenerCustom::~EventListenerCustom() = default;

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const CustomCallback& callback)
{
    return createAutoreleased<EventListenerCustom>(eventName, callback);
}

bool EventListenerCustom::init(const ListenerID& listenerID, const CustomCallback& callback)
{
    onCustomEvent = callback;
    return EventListener::init(Type::CUSTOM, listenerID, [this](Event* event) { onEvent(event); });
}

void EventListenerCustom::onEvent(Event* event) const
{
    if (!onCustomEvent || event == nullptr || event->getType() != Event::Type::CUSTOM) {
        return;
    }
    onCustomEvent(static_cast<EventCustom*>(event));
}

bool EventListenerCustom::checkAvailable()
{
    // The base check must pass too, so both conditions gate availability.
    return EventListener::checkAvailable() && onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone()
{
    // The listener id is the event name given to create.
    return create(getListenerID(), onCustomEvent);
}

} // namespace engine
