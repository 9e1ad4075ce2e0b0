/*
 * Gives an inner action a steep middle and flat ends: time 0.25 arrives as 0.03125 and 0.75 as
 * 0.96875.
 */
#include "engine/scene/EaseQuarticActionInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuarticActionInOut* EaseQuarticActionInOut::create(ActionInterval* inner)
{
    return adopt(new EaseQuarticActionInOut(), inner);
}

EaseQuarticActionInOut* EaseQuarticActionInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuarticActionInOut::reverse() const
{
    // The curve is symmetric around time 0.5, so it is kept.
    return EaseQuarticActionInOut::create(_inner->reverse());
}

void EaseQuarticActionInOut::update(float time)
{
    _inner->update(EasingCurves::quartEaseInOut(time));
}

} // namespace engine
