/*
 * Feeds the inner action a time that passes 1 before settling, so that action must accept values
 * beyond its end.
 */
#include "engine/scene/EaseBackOut.h"

#include "engine/scene/EaseBackIn.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseBackOut* EaseBackOut::create(ActionInterval* inner)
{
    return adopt(new EaseBackOut(), inner);
}

EaseBackOut* EaseBackOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseBackOut::reverse() const
{
    // Backwards, the late overshoot is an early pull-back.
    return EaseBackIn::create(_inner->reverse());
}

void EaseBackOut::update(float time)
{
    _inner->update(EasingCurves::backEaseOut(time));
}

} // namespace engine
