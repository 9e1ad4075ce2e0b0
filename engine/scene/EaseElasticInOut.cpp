/*
 * Drives the inner action with a time that swings past both 0 and 1, at a rate set by the period.
 */
#include "engine/scene/EaseElasticInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* inner, float period)
{
    EaseElasticInOut* action = adopt(new EaseElasticInOut(), inner);
    if (action != nullptr) {
        action->_period = period;
    }
    return action;
}

EaseElasticInOut* EaseElasticInOut::clone() const
{
    // Without the period argument the copy would fall back to the default.
    return create(_inner->clone(), _period);
}

ActionEase* EaseElasticInOut::reverse() const
{
    return EaseElasticInOut::create(_inner->reverse(), _period);
}

void EaseElasticInOut::update(float time)
{
    // The period is read on each call, so setPeriod also affects a running action.
    _inner->update(EasingCurves::elasticEaseInOut(time, _period));
}

} // namespace engine
