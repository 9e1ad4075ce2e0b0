/*
 * Bends time along an exponential curve, so the inner action creeps at both ends and moves fastest
 * in the middle.
 */
#include "engine/scene/EaseExponentialInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* inner)
{
    return adopt(new EaseExponentialInOut(), inner);
}

EaseExponentialInOut* EaseExponentialInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseExponentialInOut::reverse() const
{
    // A slow start and a slow end swap under reversal, leaving the shape the same.
    return EaseExponentialInOut::create(_inner->reverse());
}

void EaseExponentialInOut::update(float time)
{
    _inner->update(EasingCurves::expoEaseInOut(time));
}

} // namespace engine
