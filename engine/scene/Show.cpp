/*
 * Makes its target visible on update, whatever the time, does nothing without a target, and gives
 * a Hide as its reverse.
 */
#include "engine/scene/Show.h"

#include "engine/scene/Hide.h"
#include "engine/scene/Node.h"

namespace engine {

Show* Show::create()
{
    auto* action = new Show();
    action->autorelease();
    return action;
}

Show* Show::clone() const
{
    return create();
}

ActionInstant* Show::reverse() const
{
    return Hide::create();
}

void Show::update(float /*time*/)
{
    if (_target) {
        _target->setVisible(true);
    }
}

} // namespace engine
