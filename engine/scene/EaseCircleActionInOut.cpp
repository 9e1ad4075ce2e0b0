/*
 * Slows the inner action at its start and end by bending time along a circular curve, with the
 * fastest part in the middle.
 */
#include "engine/scene/EaseCircleActionInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseCircleActionInOut* EaseCircleActionInOut::create(ActionInterval* inner)
{
    return adopt(new EaseCircleActionInOut(), inner);
}

EaseCircleActionInOut* EaseCircleActionInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseCircleActionInOut::reverse() const
{
    return EaseCircleActionInOut::create(_inner->reverse());
}

void EaseCircleActionInOut::update(float time)
{
    // Only the time is changed; the inner action applies the effect.
    _inner->update(EasingCurves::circEaseInOut(time));
}

} // namespace engine
