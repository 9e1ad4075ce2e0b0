/*
 * Builds touch events, reserving room for MAX_TOUCHES touches up front.
 */
#include "engine/core/EventTouch.h"

namespace engine {

EventTouch::EventTouch()
    : Event(Type::TOUCH)
{
    _touches.reserve(MAX_TOUCHES);
}

EventTouch::~EventTouch() = default;

} // namespace engine
