/*
 * Turns given factors into a scale change relative to the scale the target has when the action
 * starts. The base class stores the factors as its end values and records the start scale;
 * startWithTarget here then replaces the deltas, and the inherited update applies them as they
 * are.
 */
#include "engine/scene/ScaleBy.h"

#include "engine/scene/Node.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float scale)
{
    return create(duration, scale, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    return create(duration, scaleX, scaleY, 1.0f);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY, float scaleZ)
{
    auto* action = new ScaleBy();
    action->initWithDuration(duration, scaleX, scaleY, scaleZ);
    action->autorelease();
    return action;
}

ScaleBy* ScaleBy::clone() const
{
    return create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleBy* ScaleBy::reverse() const
{
    if (_endScaleX == 0.0f || _endScaleY == 0.0f || _endScaleZ == 0.0f) {
        return nullptr;
    }
    return create(_duration, 1.0f / _endScaleX, 1.0f / _endScaleY, 1.0f / _endScaleZ);
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    if (!target) {
        return;
    }
    // Needs the start scale the base class has just read. A start of 2 and a factor of 3 give 2 *
    // 3 - 2 = 4, so update ends at 2 + 4 = 6.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
    _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

} // namespace engine
