#include "engine/scene/EaseElasticInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* inner, float period)
{
    auto* action = new EaseElasticInOut();
    if (!action->initWithAction(inner)) {
        delete action;
        return nullptr;
    }
    action->_period = period;
    action->autorelease();
    return action;
}

EaseElasticInOut* EaseElasticInOut::clone() const
{
    return create(_inner->clone(), _period);
}

ActionEase* EaseElasticInOut::reverse() const
{
    return EaseElasticInOut::create(_inner->reverse(), _period);
}

void EaseElasticInOut::update(float time)
{
    _inner->update(EasingCurves::elasticEaseInOut(time, _period));
}

} // namespace engine
