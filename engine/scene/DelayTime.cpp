/*
 * An interval action whose update does nothing, so only its duration passes; clone and reverse
 * both give a new wait of equal length.
 */
#include "engine/scene/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float seconds)
{
    auto* action = new DelayTime();
    action->initWithDuration(seconds);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const
{
    return create(_duration);
}

DelayTime* DelayTime::reverse() const
{
    return create(_duration);
}

void DelayTime::update(float /*time*/) {}

} // namespace engine
