#pragma once

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

// An axis-aligned rectangle: origin is the minimum corner, origin + size the maximum.
class Rect {
public:
    Vec2 origin;
    Size size;

    static const Rect ZERO;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin(x, y)
        , size(width, height)
    {
    }

    void setRect(float x, float y, float width, float height)
    {
        origin.set(x, y);
        size.setSize(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    // Origins equal by Vec2::equals and sizes within FLT_EPSILON.
    bool equals(const Rect& other) const;
    // All four edges belong to the rectangle.
    bool containsPoint(const Vec2& point) const;
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace engine
