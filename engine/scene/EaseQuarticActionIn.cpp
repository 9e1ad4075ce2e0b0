/*
 * Holds an inner action back early on by passing the fourth power of time: 0.5 arrives as 0.0625.
 */
#include "engine/scene/EaseQuarticActionIn.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuarticActionIn* EaseQuarticActionIn::create(ActionInterval* inner)
{
    return adopt(new EaseQuarticActionIn(), inner);
}

EaseQuarticActionIn* EaseQuarticActionIn::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuarticActionIn::reverse() const
{
    // Null when the inner action's reverse is null.
    return EaseQuarticActionIn::create(_inner->reverse());
}

void EaseQuarticActionIn::update(float time)
{
    _inner->update(EasingCurves::quartEaseIn(time));
}

} // namespace engine
