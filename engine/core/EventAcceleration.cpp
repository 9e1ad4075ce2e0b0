/*
 * Tags the event as ACCELERATION and fills its own sample through setValues.
 */
#include "engine/core/EventAcceleration.h"

namespace engine {

EventAcceleration::EventAcceleration(const Acceleration& acceleration)
    : Event(Type::ACCELERATION)
{
    _acc.setValues(acceleration);
}

EventAcceleration::~EventAcceleration() = default;

} // namespace engine
