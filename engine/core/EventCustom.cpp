/*
 * Tags the event as CUSTOM and keeps its own name string.
 */
#include "engine/core/EventCustom.h"

namespace engine {

EventCustom::EventCustom(const std::string& eventName)
    : Event(Type::CUSTOM)
    , _eventName(eventName)
{
}

EventCustom::~EventCustom() = default;

} // namespace engine
