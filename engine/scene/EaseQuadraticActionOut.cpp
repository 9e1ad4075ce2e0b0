/*
 * Runs an inner action ahead of linear progress and slows it towards the end: time 0.5 arrives as
 * 0.75.
 */
#include "engine/scene/EaseQuadraticActionOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuadraticActionOut* EaseQuadraticActionOut::create(ActionInterval* inner)
{
    return adopt(new EaseQuadraticActionOut(), inner);
}

EaseQuadraticActionOut* EaseQuadraticActionOut::clone() const
{
    // The inner action is cloned too, so the copy does not wrap this one's.
    return create(_inner->clone());
}

ActionEase* EaseQuadraticActionOut::reverse() const
{
    return EaseQuadraticActionOut::create(_inner->reverse());
}

void EaseQuadraticActionOut::update(float time)
{
    _inner->update(EasingCurves::quadraticOut(time));
}

} // namespace engine
