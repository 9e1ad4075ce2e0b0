/*
 * Remaps time before the inner action sees it, so that action must cope with values below 0.
 */
#include "engine/scene/EaseBackIn.h"

#include "engine/scene/EaseBackOut.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseBackIn* EaseBackIn::create(ActionInterval* inner)
{
    return adopt(new EaseBackIn(), inner);
}

EaseBackIn* EaseBackIn::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseBackIn::reverse() const
{
    // Played backwards, the early pull-back becomes a late overshoot.
    return EaseBackOut::create(_inner->reverse());
}

void EaseBackIn::update(float time)
{
    _inner->update(EasingCurves::backEaseIn(time));
}

} // namespace engine
