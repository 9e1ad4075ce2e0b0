#include "engine/scene/EaseOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseOut* EaseOut::create(ActionInterval* inner, float rate)
{
    auto* action = new EaseOut();
    if (!action->initWithAction(inner)) {
        delete action;
        return nullptr;
    }
    action->_rate = rate;
    action->autorelease();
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
    _inner->update(EasingCurves::easeOut(time, _rate));
}

} // namespace engine
