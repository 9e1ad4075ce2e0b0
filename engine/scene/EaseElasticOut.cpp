#include "engine/scene/EaseElasticOut.h"

#include "engine/scene/EasingCurves.h"
#include "engine/scene/EaseElasticIn.h"

namespace engine {

EaseElasticOut* EaseElasticOut::create(ActionInterval* inner, float period)
{
    auto* action = new EaseElasticOut();
    if (!action->initWithAction(inner)) {
        delete action;
        return nullptr;
    }
    action->_period = period;
    action->autorelease();
    return action;
}

EaseElasticOut* EaseElasticOut::clone() const
{
    return create(_inner->clone(), _period);
}

ActionEase* EaseElasticOut::reverse() const
{
    return EaseElasticIn::create(_inner->reverse(), _period);
}

void EaseElasticOut::update(float time)
{
    _inner->update(EasingCurves::elasticEaseOut(time, _period));
}

} // namespace engine
