#include "engine/scene/EaseQuadraticActionOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuadraticActionOut* EaseQuadraticActionOut::create(ActionInterval* inner)
{
    auto* action = new EaseQuadraticActionOut();
    if (!action->initWithAction(inner)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

EaseQuadraticActionOut* EaseQuadraticActionOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuadraticActionOut::reverse() const
{
    return EaseQuadraticActionOut::create(_inner->reverse());
}

void EaseQuadraticActionOut::update(float time)
{
    _inner->update(EasingCurves::quadraticOut(time));
}

} // namespace engine
