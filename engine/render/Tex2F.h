/*
 * Holds a u, v pair, zero by default and usable in constant expressions.
 */
#pragma once

namespace engine {

// Texture coordinates.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;

    constexpr Tex2F() = default;
    constexpr Tex2F(float uValue, float vValue)
        : u(uValue)
        , v(vValue)
    {
    }
};

} // namespace engine
