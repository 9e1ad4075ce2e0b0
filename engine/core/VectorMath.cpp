/*
 * Turns a squared length into a scaling factor: 25 gives 0.2, and 0 gives 1, avoiding division by
 * zero.
 */
#include "engine/core/VectorMath.h"

#include <cmath>

namespace engine {

float normalizingFactor(float squaredLength)
{
    if (squaredLength == 1.0f) {
        return 1.0f;
    }
    const float length = std::sqrt(squaredLength);
    if (length < kMinNormalizableLength) {
        return 1.0f;
    }
    return 1.0f / length;
}

} // namespace engine
