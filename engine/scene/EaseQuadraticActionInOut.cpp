/*
 * Passes an inner action a slow-fast-slow progress: time 0.25 arrives as 0.125 and 0.75 as 0.875.
 */
#include "engine/scene/EaseQuadraticActionInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuadraticActionInOut* EaseQuadraticActionInOut::create(ActionInterval* inner)
{
    return adopt(new EaseQuadraticActionInOut(), inner);
}

EaseQuadraticActionInOut* EaseQuadraticActionInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuadraticActionInOut::reverse() const
{
    // The curve is its own mirror image around time 0.5, so reversing swaps only the inner action.
    return EaseQuadraticActionInOut::create(_inner->reverse());
}

void EaseQuadraticActionInOut::update(float time)
{
    _inner->update(EasingCurves::quadraticInOut(time));
}

} // namespace engine
