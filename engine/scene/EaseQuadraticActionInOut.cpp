#include "engine/scene/EaseQuadraticActionInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuadraticActionInOut* EaseQuadraticActionInOut::create(ActionInterval* inner)
{
    auto* action = new EaseQuadraticActionInOut();
    if (!action->initWithAction(inner)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

EaseQuadraticActionInOut* EaseQuadraticActionInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuadraticActionInOut::reverse() const
{
    return EaseQuadraticActionInOut::create(_inner->reverse());
}

void EaseQuadraticActionInOut::update(float time)
{
    _inner->update(EasingCurves::quadraticInOut(time));
}

} // namespace engine
