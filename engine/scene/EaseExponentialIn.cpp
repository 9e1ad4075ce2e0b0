/*
 * Bends time along an exponential curve, so the inner action barely moves at first and then
 * rushes.
 */
#include "engine/scene/EaseExponentialIn.h"

#include "engine/scene/EaseExponentialOut.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* inner)
{
    return adopt(new EaseExponentialIn(), inner);
}

EaseExponentialIn* EaseExponentialIn::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseExponentialIn::reverse() const
{
    return EaseExponentialOut::create(_inner->reverse());
}

void EaseExponentialIn::update(float time)
{
    // At time 1 the inner action receives 0.999; a linear move over 100 points would stand at
    // 99.9.
    _inner->update(EasingCurves::expoEaseIn(time));
}

} // namespace engine
