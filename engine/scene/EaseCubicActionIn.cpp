/*
 * Bends time along a cubic curve, so the inner action starts slowly and gathers speed.
 */
#include "engine/scene/EaseCubicActionIn.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseCubicActionIn* EaseCubicActionIn::create(ActionInterval* inner)
{
    return adopt(new EaseCubicActionIn(), inner);
}

EaseCubicActionIn* EaseCubicActionIn::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseCubicActionIn::reverse() const
{
    return EaseCubicActionIn::create(_inner->reverse());
}

void EaseCubicActionIn::update(float time)
{
    // No progress is kept here: the value passed on depends only on this call's time.
    _inner->update(EasingCurves::cubicEaseIn(time));
}

} // namespace engine
