/*
 * Implements the Vec2 operations that need a square root or a tolerance; normalising multiplies a
 * copy by the shared factor, turning (3, 4) into (0.6, 0.8).
 */
#include "engine/core/Vec2.h"

#include <cfloat>
#include <cmath>

#include "engine/core/VectorMath.h"

namespace engine {

float Vec2::getLength() const
{
    return std::sqrt(x * x + y * y);
}

Vec2 Vec2::getNormalized() const
{
    Vec2 result(*this);
    const float factor = normalizingFactor(x * x + y * y);
    result.scale(factor);
    return result;
}

bool Vec2::equals(const Vec2& v) const
{
    return std::fabs(x - v.x) < FLT_EPSILON && std::fabs(y - v.y) < FLT_EPSILON;
}

} // namespace engine
