/*
 * Hiding happens in update and does nothing without a target; a Hide has no settings, so clone
 * simply creates another one.
 */
#include "engine/scene/Hide.h"

#include "engine/scene/Node.h"
#include "engine/scene/Show.h"

namespace engine {

Hide* Hide::create()
{
    auto* action = new Hide();
    action->autorelease();
    return action;
}

Hide* Hide::clone() const
{
    return create();
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

void Hide::update(float /*time*/)
{
    if (_target) {
        _target->setVisible(false);
    }
}

} // namespace engine
