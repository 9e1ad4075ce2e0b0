/*
 * Blends a node's colour towards a fixed one: startWithTarget records the starting colour, and
 * each update mixes that record with the goal, so a frame's result depends only on the time passed
 * in.
 */
#include "engine/scene/TintTo.h"

#include "engine/scene/ByteChannel.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// The difference is signed because a channel may fall: from 200 to 50 it is -150, which gives 125
// at time 0.5.
uint8_t channelAt(uint8_t from, uint8_t to, float time)
{
    const int difference = static_cast<int>(to) - static_cast<int>(from);
    return toByteChannel(static_cast<float>(from) + static_cast<float>(difference) * time);
}

} // namespace

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    auto* action = new TintTo();
    action->initWithDuration(duration, red, green, blue);
    action->autorelease();
    return action;
}

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

// Carries the goal only; the copy records its own starting colour when it starts.
TintTo* TintTo::clone() const
{
    return create(_duration, _to.r, _to.g, _to.b);
}

TintTo* TintTo::reverse() const
{
    return nullptr;
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _from = target->getColor();
    }
}

void TintTo::update(float time)
{
    if (!_target) {
        return;
    }
    _target->setColor(
        Color3B(channelAt(_from.r, _to.r, time), channelAt(_from.g, _to.g, time), channelAt(_from.b, _to.b, time)));
}

} // namespace engine
