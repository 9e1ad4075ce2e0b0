/*
 * Bends time along an exponential curve, so the inner action leaps ahead at first and then creeps
 * to its end.
 */
#include "engine/scene/EaseExponentialOut.h"

#include "engine/scene/EaseExponentialIn.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* inner)
{
    return adopt(new EaseExponentialOut(), inner);
}

EaseExponentialOut* EaseExponentialOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseExponentialOut::reverse() const
{
    // The reversed action stops at 0.999 of the reversed inner action, as EaseExponentialIn does.
    return EaseExponentialIn::create(_inner->reverse());
}

void EaseExponentialOut::update(float time)
{
    _inner->update(EasingCurves::expoEaseOut(time));
}

} // namespace engine
