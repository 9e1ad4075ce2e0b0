#pragma once

namespace engine {

// Below this a vector's length is treated as zero: normalising leaves it alone.
constexpr float kMinNormalizableLength = 2e-37f;

// The factor that scales a vector with the given squared length to length 1; 1 when
// the vector already has length 1 exactly or is too short to normalise.
float normalizingFactor(float squaredLength);

} // namespace engine
