/*
 * Places the target on a cubic curve evaluated from (0,0) to the configured end, added to a
 * recorded start position. startWithTarget records that start, and each update first shifts it by
 * whatever else moved the target since the previous update. For that, update relies on the
 * position it stored last time.
 */
#include "engine/scene/BezierBy.h"

#include "engine/scene/EasingCurves.h"
#include "engine/scene/Node.h"

namespace engine {

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    auto* action = new BezierBy();
    action->initWithDuration(duration, config);
    action->autorelease();
    return action;
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config)
{
    ActionInterval::initWithDuration(duration);
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const
{
    return create(_duration, _config);
}

BezierBy* BezierBy::reverse() const
{
    BezierConfig back;
    // Seen from the old end, the start lies at minus the end and the control points swap roles.
    // End (10,0) with controls (2,5) and (8,5) becomes end (-10,0) with controls (-2,5) and
    // (-8,5).
    back.endPosition = -_config.endPosition;
    back.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    back.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, back);
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _previousPosition = _startPosition = target->getPosition();
    }
}

void BezierBy::update(float time)
{
    if (!_target) {
        return;
    }
    const float x = EasingCurves::bezierValue(0.0f, _config.controlPoint_1.x, _config.controlPoint_2.x,
        _config.endPosition.x, time);
    const float y = EasingCurves::bezierValue(0.0f, _config.controlPoint_1.y, _config.controlPoint_2.y,
        _config.endPosition.y, time);
    const Vec2 current = _target->getPosition();
    // If something else moved the target by 3 since the last update, the start moves by 3 too, so
    // that move is kept rather than overwritten.
    _startPosition = _startPosition + (current - _previousPosition);
    const Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

} // namespace engine
