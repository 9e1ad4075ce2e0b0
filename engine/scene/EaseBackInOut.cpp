#include "engine/scene/EaseBackInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseBackInOut* EaseBackInOut::create(ActionInterval* inner)
{
    auto* action = new EaseBackInOut();
    if (!action->initWithAction(inner)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

EaseBackInOut* EaseBackInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseBackInOut::reverse() const
{
    return EaseBackInOut::create(_inner->reverse());
}

void EaseBackInOut::update(float time)
{
    _inner->update(EasingCurves::backEaseInOut(time));
}

} // namespace engine
