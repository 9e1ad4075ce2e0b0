/*
 * Compares rectangles part by part and tests points against their edges; a NaN coordinate is never
 * contained.
 */
#include "engine/core/Rect.h"

namespace engine {

bool Rect::equals(const Rect& other) const
{
    return origin.equals(other.origin) && size.equals(other.size);
}

bool Rect::containsPoint(const Vec2& point) const
{
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

} // namespace engine
