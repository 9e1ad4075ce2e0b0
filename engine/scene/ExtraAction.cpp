/*
 * Supplies a stateless filler action whose per-frame calls have no effect, so a copy and a reverse
 * are both simply new instances.
 */
#include "engine/scene/ExtraAction.h"

namespace engine {

ExtraAction* ExtraAction::create()
{
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const
{
    return create();
}

ExtraAction* ExtraAction::reverse() const
{
    return create();
}

void ExtraAction::step(float /*dt*/) {}

void ExtraAction::update(float /*time*/) {}

} // namespace engine
