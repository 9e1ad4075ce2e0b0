#include "engine/scene/EaseQuinticActionOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuinticActionOut* EaseQuinticActionOut::create(ActionInterval* inner)
{
    auto* action = new EaseQuinticActionOut();
    if (!action->initWithAction(inner)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

EaseQuinticActionOut* EaseQuinticActionOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseQuinticActionOut::reverse() const
{
    return EaseQuinticActionOut::create(_inner->reverse());
}

void EaseQuinticActionOut::update(float time)
{
    _inner->update(EasingCurves::quintEaseOut(time));
}

} // namespace engine
