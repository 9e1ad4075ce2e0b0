/*
 * Places the target at start plus delta times progress, and shifts the start whenever something
 * else has moved the target between updates.
 */
#include "engine/scene/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* action = new MoveBy();
    action->initWithDuration(duration, delta);
    action->autorelease();
    return action;
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta)
{
    ActionInterval::initWithDuration(duration);
    _positionDelta = delta;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const
{
    return create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _previousPosition = _startPosition = target->getPosition();
    }
}

void MoveBy::update(float time)
{
    if (!_target) {
        return;
    }
    const Vec2 current = _target->getPosition();
    // With a delta of (10, 0), time 0.5 puts the node at x = 5. If other code then moves it to 8,
    // the start becomes 3 and the move ends at 13.
    _startPosition = _startPosition + (current - _previousPosition);
    const Vec2 next = _startPosition + _positionDelta * time;
    _target->setPosition(next);
    _previousPosition = next;
}

} // namespace engine
