/*
 * Performs the whole effect in a single step by jumping straight to progress 1.
 */
#include "engine/scene/ActionInstant.h"

namespace engine {

bool ActionInstant::isDone() const
{
    return true;
}

void ActionInstant::step(float /*dt*/)
{
    update(1.0f);
}

} // namespace engine
