/*
 * Drives the inner action with a time that shoots past 1 and swings around it before settling.
 */
#include "engine/scene/EaseElasticOut.h"

#include "engine/scene/EaseElasticIn.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseElasticOut* EaseElasticOut::create(ActionInterval* inner, float period)
{
    EaseElasticOut* action = adopt(new EaseElasticOut(), inner);
    // The period can be stored only once adopt has returned an object; a null inner action gives
    // null.
    if (action != nullptr) {
        action->_period = period;
    }
    return action;
}

EaseElasticOut* EaseElasticOut::clone() const
{
    return create(_inner->clone(), _period);
}

ActionEase* EaseElasticOut::reverse() const
{
    // Passing the period keeps a custom value from being lost on reversal.
    return EaseElasticIn::create(_inner->reverse(), _period);
}

void EaseElasticOut::update(float time)
{
    _inner->update(EasingCurves::elasticEaseOut(time, _period));
}

} // namespace engine
