/*
 * Drives the inner action with a time that swings around 0 before shooting to the end, so negative
 * values reach it.
 */
#include "engine/scene/EaseElasticIn.h"

#include "engine/scene/EaseElasticOut.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseElasticIn* EaseElasticIn::create(ActionInterval* inner, float period)
{
    EaseElasticIn* action = adopt(new EaseElasticIn(), inner);
    // adopt returns null for a null inner action, which has no period to set.
    if (action != nullptr) {
        action->_period = period;
    }
    return action;
}

EaseElasticIn* EaseElasticIn::clone() const
{
    return create(_inner->clone(), _period);
}

ActionEase* EaseElasticIn::reverse() const
{
    // The period goes along so both directions swing alike.
    return EaseElasticOut::create(_inner->reverse(), _period);
}

void EaseElasticIn::update(float time)
{
    _inner->update(EasingCurves::elasticEaseIn(time, _period));
}

} // namespace engine
