/*
 * Detaches the target from its parent as soon as the action is updated; clone and reverse both
 * return an equal action, so a reversed sequence still removes the node.
 */
#include "engine/scene/RemoveSelf.h"

#include "engine/scene/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    auto* action = new RemoveSelf();
    action->_cleanup = cleanup;
    action->autorelease();
    return action;
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(_cleanup);
}

RemoveSelf* RemoveSelf::reverse() const
{
    return create(_cleanup);
}

void RemoveSelf::update(float /*time*/)
{
    if (_target) {
        _target->removeFromParentAndCleanup(_cleanup);
    }
}

} // namespace engine
