/*
 * Delays an inner action more strongly than the quartic start does: time 0.5 arrives as 0.03125.
 */
#include "engine/scene/EaseQuinticActionIn.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuinticActionIn* EaseQuinticActionIn::create(ActionInterval* inner)
{
    return adopt(new EaseQuinticActionIn(), inner);
}

EaseQuinticActionIn* EaseQuinticActionIn::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuinticActionIn::reverse() const
{
    // The result is null if the inner action cannot be reversed.
    return EaseQuinticActionIn::create(_inner->reverse());
}

void EaseQuinticActionIn::update(float time)
{
    _inner->update(EasingCurves::quintEaseIn(time));
}

} // namespace engine
