#pragma once

#include <cstdint>

#include "engine/core/Color4B.h"

namespace engine {

// An opaque colour with byte channels.
struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue)
        : r(red)
        , g(green)
        , b(blue)
    {
    }
    // Drops the alpha.
    constexpr explicit Color3B(const Color4B& color)
        : r(color.r)
        , g(color.g)
        , b(color.b)
    {
    }

    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    // A Color4B matches only when it is opaque and has the same r, g and b.
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && o.a == 255; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
};

constexpr bool operator==(const Color4B& a, const Color3B& b)
{
    return b == a;
}
constexpr bool operator!=(const Color4B& a, const Color3B& b)
{
    return b != a;
}

inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

// The colour with the opacity as alpha. Premultiplied, r, g and b are scaled by
// opacity / 255 (truncated), as vertex colours over premultiplied textures need.
inline Color4B vertexColor(const Color3B& color, uint8_t opacity, bool premultiplied)
{
    if (!premultiplied) {
        return Color4B(color.r, color.g, color.b, opacity);
    }
    const double alpha = opacity / 255.0;
    return Color4B(static_cast<uint8_t>(color.r * alpha), static_cast<uint8_t>(color.g * alpha),
        static_cast<uint8_t>(color.b * alpha), opacity);
}

} // namespace engine
