#include "engine/scene/EaseCubicActionInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseCubicActionInOut* EaseCubicActionInOut::create(ActionInterval* inner)
{
    auto* action = new EaseCubicActionInOut();
    if (!action->initWithAction(inner)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

EaseCubicActionInOut* EaseCubicActionInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseCubicActionInOut::reverse() const
{
    return EaseCubicActionInOut::create(_inner->reverse());
}

void EaseCubicActionInOut::update(float time)
{
    _inner->update(EasingCurves::cubicEaseInOut(time));
}

} // namespace engine
