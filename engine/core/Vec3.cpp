#include "engine/core/Vec3.h"

#include "engine/core/VectorMath.h"

namespace engine {

float Vec3::dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* destination)
{
    // Computed into a temporary first so that destination may alias an operand.
    const Vec3 result(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    *destination = result;
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* destination)
{
    *destination = Vec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

void Vec3::normalize()
{
    const float factor = normalizingFactor(x * x + y * y + z * z);
    x *= factor;
    y *= factor;
    z *= factor;
}

} // namespace engine
