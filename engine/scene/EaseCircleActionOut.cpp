/*
 * Bends time along a circular curve, so the inner action starts fast and slows towards its end.
 */
#include "engine/scene/EaseCircleActionOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseCircleActionOut* EaseCircleActionOut::create(ActionInterval* inner)
{
    return adopt(new EaseCircleActionOut(), inner);
}

EaseCircleActionOut* EaseCircleActionOut::clone() const
{
    // A cloned inner action keeps the copy's updates from driving this object's inner action.
    return create(_inner->clone());
}

ActionEase* EaseCircleActionOut::reverse() const
{
    return EaseCircleActionOut::create(_inner->reverse());
}

void EaseCircleActionOut::update(float time)
{
    _inner->update(EasingCurves::circEaseOut(time));
}

} // namespace engine
