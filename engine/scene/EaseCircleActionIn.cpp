/*
 * Bends time along a circular curve that starts slowly, then lets the inner action do the work.
 */
#include "engine/scene/EaseCircleActionIn.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseCircleActionIn* EaseCircleActionIn::create(ActionInterval* inner)
{
    return adopt(new EaseCircleActionIn(), inner);
}

EaseCircleActionIn* EaseCircleActionIn::clone() const
{
    // Going through create gives the copy the same null check and setup as a new ease.
    return create(_inner->clone());
}

ActionEase* EaseCircleActionIn::reverse() const
{
    return EaseCircleActionIn::create(_inner->reverse());
}

void EaseCircleActionIn::update(float time)
{
    _inner->update(EasingCurves::circEaseIn(time));
}

} // namespace engine
