#pragma once

namespace engine {

// A 2D point or offset.
class Vec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    static const Vec2 ZERO;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue)
        : x(xValue)
        , y(yValue)
    {
    }

    void add(const Vec2& v)
    {
        x += v.x;
        y += v.y;
    }
    void subtract(const Vec2& v)
    {
        x -= v.x;
        y -= v.y;
    }
    void scale(float s)
    {
        x *= s;
        y *= s;
    }
    void negate()
    {
        x = -x;
        y = -y;
    }
    void set(float xValue, float yValue)
    {
        x = xValue;
        y = yValue;
    }

    float getLength() const;
    // A copy of length 1; a vector too short to normalise is returned as it is.
    Vec2 getNormalized() const;
    // Both components closer than FLT_EPSILON (strictly).
    bool equals(const Vec2& v) const;

    constexpr Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    constexpr Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    // Exact comparison; equals() is the tolerant one.
    constexpr bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vec2& v) const { return !(*this == v); }
};

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};

} // namespace engine
