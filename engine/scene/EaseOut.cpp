/*
 * Bends the progress passed to an inner action; copies and reverses carry the rate over and wrap a
 * cloned or reversed inner action.
 */
#include "engine/scene/EaseOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseOut* EaseOut::create(ActionInterval* inner, float rate)
{
    EaseOut* action = adopt(new EaseOut(), inner);
    if (action != nullptr) {
        action->_rate = rate;
    }
    return action;
}

EaseOut* EaseOut::clone() const
{
    return create(_inner->clone(), _rate);
}

ActionEase* EaseOut::reverse() const
{
    return EaseOut::create(_inner->reverse(), 1.0f / _rate);
}

void EaseOut::update(float time)
{
    // With rate 2, time 0.25 arrives as 0.5.
    _inner->update(EasingCurves::easeOut(time, _rate));
}

} // namespace engine
