/*
 * Keeps the current, previous and first point of a touch, and converts them to GL coordinates on
 * each call rather than storing the result.
 */
#include "engine/director/Touch.h"

#include "engine/director/Director.h"

namespace engine {

Touch::Touch() = default;

Touch::~Touch() = default;

void Touch::setTouchPoint(int id, float x, float y)
{
    _id = id;
    // Saved before _point is overwritten, or the delta would be zero.
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const
{
    return Director::getInstance()->convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return Director::getInstance()->convertToGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return Director::getInstance()->convertToGL(_startPoint);
}

} // namespace engine
