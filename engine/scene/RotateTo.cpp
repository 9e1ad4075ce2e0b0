/*
 * Rotates the target to given angles by working out a start and a turn for each skew when the
 * action begins. update then sets start plus turn times progress. The destinations are kept
 * unchanged, so a restart measures the turn again from the target's current angles.
 */
#include "engine/scene/RotateTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// Start angle within one turn (keeping its sign) and the turn to the destination.
void shortestTurn(float current, float destination, float& start, float& difference)
{
    start = fmodf(current, 360.0f);
    // From 350 to 10 the plain difference is -340, which becomes 20: the target turns on through
    // 360 instead of going back.
    difference = destination - start;
    if (difference > 180.0f) {
        difference -= 360.0f;
    }
    if (difference < -180.0f) {
        difference += 360.0f;
    }
}

} // namespace

RotateTo* RotateTo::create(float duration, float angle)
{
    return create(duration, angle, angle);
}

RotateTo* RotateTo::create(float duration, float angleX, float angleY)
{
    auto* action = new RotateTo();
    action->initWithDuration(duration, angleX, angleY);
    action->autorelease();
    return action;
}

bool RotateTo::initWithDuration(float duration, float angleX, float angleY)
{
    ActionInterval::initWithDuration(duration);
    _dstAngleX = angleX;
    _dstAngleY = angleY;
    return true;
}

RotateTo* RotateTo::clone() const
{
    return create(_duration, _dstAngleX, _dstAngleY);
}

RotateTo* RotateTo::reverse() const
{
    return nullptr;
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // Each skew is folded separately, so the two may turn in opposite directions.
    shortestTurn(target->getRotationSkewX(), _dstAngleX, _startAngleX, _diffAngleX);
    shortestTurn(target->getRotationSkewY(), _dstAngleY, _startAngleY, _diffAngleY);
}

void RotateTo::update(float time)
{
    if (!_target) {
        return;
    }
    // When start and turn agree on both skews, a single rotation gives the same angles.
    if (_startAngleX == _startAngleY && _diffAngleX == _diffAngleY) {
        _target->setRotation(_startAngleX + _diffAngleX * time);
    } else {
        _target->setRotationSkewX(_startAngleX + _diffAngleX * time);
        _target->setRotationSkewY(_startAngleY + _diffAngleY * time);
    }
}

} // namespace engine
