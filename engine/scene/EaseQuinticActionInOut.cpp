/*
 * Squeezes an inner action's progress into the middle: time 0.25 arrives as 0.015625 and 0.75 as
 * 0.984375.
 */
#include "engine/scene/EaseQuinticActionInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuinticActionInOut* EaseQuinticActionInOut::create(ActionInterval* inner)
{
    return adopt(new EaseQuinticActionInOut(), inner);
}

EaseQuinticActionInOut* EaseQuinticActionInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuinticActionInOut::reverse() const
{
    // The curve mirrors itself around time 0.5, so the same class serves.
    return EaseQuinticActionInOut::create(_inner->reverse());
}

void EaseQuinticActionInOut::update(float time)
{
    _inner->update(EasingCurves::quintEaseInOut(time));
}

} // namespace engine
