/*
 * Replaces the progress an inner action receives with an eased one, and builds copies and reverses
 * by wrapping the inner action's own.
 */
#include "engine/scene/EaseIn.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseIn* EaseIn::create(ActionInterval* inner, float rate)
{
    EaseIn* action = adopt(new EaseIn(), inner);
    if (action != nullptr) {
        action->_rate = rate;
    }
    return action;
}

EaseIn* EaseIn::clone() const
{
    return create(_inner->clone(), _rate);
}

ActionEase* EaseIn::reverse() const
{
    // A rate of 2 becomes 0.5 here.
    return EaseIn::create(_inner->reverse(), 1.0f / _rate);
}

void EaseIn::update(float time)
{
    _inner->update(EasingCurves::easeIn(time, _rate));
}

} // namespace engine
