/*
 * Supplies the default behaviour of an action: it remembers its node, does nothing when stepped
 * and reports itself done at once.
 */
#include "engine/scene/Action.h"

#include "engine/core/StringUtils.h"

namespace engine {

std::string Action::getDescription() const
{
    return formatString("<Action | Tag = %d", _tag);
}

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
}

void Action::stop()
{
    // _originalTarget is kept because the ActionManager finds an action's record through it, even
    // after a stop.
    _target = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*time*/) {}

} // namespace engine
