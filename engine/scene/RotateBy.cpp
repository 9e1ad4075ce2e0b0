/*
 * Adds a fixed turn to the rotation the target has when the action starts. startWithTarget records
 * the start angles, and update sets start plus delta times progress, so the result does not depend
 * on how many steps were taken. The initWithDuration overload that was used sets _is3D, which
 * decides whether axis angles or skews are read and written.
 */
#include "engine/scene/RotateBy.h"

#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    // Giving both skews the same turn lets update use a plain rotation when they also start equal.
    return create(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    auto* action = new RotateBy();
    action->initWithDuration(duration, deltaAngleX, deltaAngleY);
    action->autorelease();
    return action;
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    auto* action = new RotateBy();
    action->initWithDuration(duration, deltaAngle3D);
    action->autorelease();
    return action;
}

bool RotateBy::initWithDuration(float duration, float deltaAngleX, float deltaAngleY)
{
    ActionInterval::initWithDuration(duration);
    _deltaAngleX = deltaAngleX;
    _deltaAngleY = deltaAngleY;
    _is3D = false;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D)
{
    ActionInterval::initWithDuration(duration);
    _deltaAngle3D = deltaAngle3D;
    _is3D = true;
    return true;
}

RotateBy* RotateBy::clone() const
{
    return _is3D ? create(_duration, _deltaAngle3D) : create(_duration, _deltaAngleX, _deltaAngleY);
}

RotateBy* RotateBy::reverse() const
{
    if (_is3D) {
        return create(_duration, Vec3(-_deltaAngle3D.x, -_deltaAngle3D.y, -_deltaAngle3D.z));
    }
    // Played after the original, the negated turn leads back, because it starts from the angles it
    // finds then.
    return create(_duration, -_deltaAngleX, -_deltaAngleY);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    if (_is3D) {
        _startAngle3D = target->getRotation3D();
    } else {
        _startAngleX = target->getRotationSkewX();
        _startAngleY = target->getRotationSkewY();
    }
}

void RotateBy::update(float time)
{
    if (!_target) {
        return;
    }
    if (_is3D) {
        _target->setRotation3D(Vec3(_startAngle3D.x + _deltaAngle3D.x * time, _startAngle3D.y + _deltaAngle3D.y * time,
            _startAngle3D.z + _deltaAngle3D.z * time));
    } else if (_startAngleX == _startAngleY && _deltaAngleX == _deltaAngleY) {
        // Equal starts and equal deltas stay equal throughout, so one rotation covers both skews.
        // From 30 with a delta of 90, time 0.5 gives 75.
        _target->setRotation(_startAngleX + _deltaAngleX * time);
    } else {
        _target->setRotationSkewX(_startAngleX + _deltaAngleX * time);
        _target->setRotationSkewY(_startAngleY + _deltaAngleY * time);
    }
}

} // namespace engine
