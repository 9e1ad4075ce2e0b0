/*
 * Moves a node's colour by signed amounts: startWithTarget records the colour, and each update
 * recomputes from that record rather than from the current colour, so rounding does not add up
 * over frames.
 */
#include "engine/scene/TintBy.h"

#include "engine/scene/ByteChannel.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Works in float so the sum may leave the byte range before toByteChannel converts it: 100 with a
// delta of -40 gives 80 at time 0.5.
uint8_t shifted(uint8_t from, int16_t delta, float time)
{
    return toByteChannel(static_cast<float>(from) + static_cast<float>(delta) * time);
}

} // namespace

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    auto* action = new TintBy();
    action->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    action->autorelease();
    return action;
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    ActionInterval::initWithDuration(duration);
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

TintBy* TintBy::clone() const
{
    return create(_duration, _deltaR, _deltaG, _deltaB);
}

// Undoes the shift only where no channel saturated: 200 plus 100 stops at 255, and minus 100 then
// gives 155.
TintBy* TintBy::reverse() const
{
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
        static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _from = target->getColor();
    }
}

void TintBy::update(float time)
{
    if (!_target) {
        return;
    }
    _target->setColor(
        Color3B(shifted(_from.r, _deltaR, time), shifted(_from.g, _deltaG, time), shifted(_from.b, _deltaB, time)));
}

} // namespace engine
