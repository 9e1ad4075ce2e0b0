/*
 * Bends time along a cubic curve, so the inner action speeds up to the middle and slows down after
 * it.
 */
#include "engine/scene/EaseCubicActionInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseCubicActionInOut* EaseCubicActionInOut::create(ActionInterval* inner)
{
    return adopt(new EaseCubicActionInOut(), inner);
}

EaseCubicActionInOut* EaseCubicActionInOut::clone() const
{
    // The wrapper has no settings of its own, so cloning the inner action is enough.
    return create(_inner->clone());
}

ActionEase* EaseCubicActionInOut::reverse() const
{
    return EaseCubicActionInOut::create(_inner->reverse());
}

void EaseCubicActionInOut::update(float time)
{
    _inner->update(EasingCurves::cubicEaseInOut(time));
}

} // namespace engine
