/*
 * Squares the progress before an inner action sees it, so time 0.5 arrives as 0.25.
 */
#include "engine/scene/EaseQuadraticActionIn.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuadraticActionIn* EaseQuadraticActionIn::create(ActionInterval* inner)
{
    return adopt(new EaseQuadraticActionIn(), inner);
}

EaseQuadraticActionIn* EaseQuadraticActionIn::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuadraticActionIn::reverse() const
{
    // An inner action with no reverse, such as a plain FadeTo, makes this null.
    return EaseQuadraticActionIn::create(_inner->reverse());
}

void EaseQuadraticActionIn::update(float time)
{
    _inner->update(EasingCurves::quadraticIn(time));
}

} // namespace engine
