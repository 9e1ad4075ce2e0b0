#pragma once

namespace engine {

// A 3D point or direction, used by the matrix and projection code.
class Vec3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xValue, float yValue, float zValue)
        : x(xValue)
        , y(yValue)
        , z(zValue)
    {
    }

    static float dot(const Vec3& a, const Vec3& b);
    // destination may be a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* destination);
    static void subtract(const Vec3& a, const Vec3& b, Vec3* destination);

    // Scales to length 1 in place; a vector too short to normalise is left alone.
    void normalize();

    constexpr bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vec3& v) const { return !(*this == v); }
};

} // namespace engine
