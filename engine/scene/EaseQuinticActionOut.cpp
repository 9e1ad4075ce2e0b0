/*
 * Front-loads an inner action's progress more than the quartic end does: time 0.5 arrives as
 * 0.96875.
 */
#include "engine/scene/EaseQuinticActionOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuinticActionOut* EaseQuinticActionOut::create(ActionInterval* inner)
{
    return adopt(new EaseQuinticActionOut(), inner);
}

EaseQuinticActionOut* EaseQuinticActionOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuinticActionOut::reverse() const
{
    // An inner action whose reverse is null gives a null result.
    return EaseQuinticActionOut::create(_inner->reverse());
}

void EaseQuinticActionOut::update(float time)
{
    _inner->update(EasingCurves::quintEaseOut(time));
}

} // namespace engine
