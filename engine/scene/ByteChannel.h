#pragma once

#include <cstdint>

namespace engine {

// An opacity or colour channel computed in float, truncated toward zero and held within
// a byte: overshooting eases saturate instead of wrapping. NaN gives 0.
inline uint8_t toByteChannel(float value)
{
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(value);
}

} // namespace engine
