/*
 * Hands the inner action a remapped time that drops below 0 early and rises above 1 late.
 */
#include "engine/scene/EaseBackInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseBackInOut* EaseBackInOut::create(ActionInterval* inner)
{
    return adopt(new EaseBackInOut(), inner);
}

EaseBackInOut* EaseBackInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseBackInOut::reverse() const
{
    // Pull-back and overshoot trade places under reversal, so one curve serves both directions.
    return EaseBackInOut::create(_inner->reverse());
}

void EaseBackInOut::update(float time)
{
    _inner->update(EasingCurves::backEaseInOut(time));
}

} // namespace engine
