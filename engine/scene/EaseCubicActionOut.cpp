/*
 * Bends time along a cubic curve, so the inner action covers most of its way early and then slows.
 */
#include "engine/scene/EaseCubicActionOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseCubicActionOut* EaseCubicActionOut::create(ActionInterval* inner)
{
    return adopt(new EaseCubicActionOut(), inner);
}

EaseCubicActionOut* EaseCubicActionOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseCubicActionOut::reverse() const
{
    // The inner action supplies the reversed motion; this ease only shapes its timing.
    return EaseCubicActionOut::create(_inner->reverse());
}

void EaseCubicActionOut::update(float time)
{
    _inner->update(EasingCurves::cubicEaseOut(time));
}

} // namespace engine
