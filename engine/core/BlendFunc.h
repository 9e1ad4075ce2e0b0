/*
 * Pairs of GL blend factors with named presets, plus a check for factors that come from file data.
 * Everything is constexpr, so presets and checks can be used in constant expressions.
 */
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace engine {

// Source and destination GL blend factors; {GL_ONE, GL_ZERO} means blending off.
struct BlendFunc {
    GLenum src;
    GLenum dst;

    // Only declared here, because the struct is still incomplete inside its own body; the inline
    // definitions follow below it.
    static const BlendFunc NO_BLEND;
    static const BlendFunc PREMULTIPLIED_ALPHA;
    static const BlendFunc STRAIGHT_ALPHA;
    static const BlendFunc ADDITIVE;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};

inline constexpr BlendFunc BlendFunc::NO_BLEND{GL_ONE, GL_ZERO};
// For colours already multiplied by their alpha: the source is added as it is, over the
// destination scaled by 1 - alpha.
inline constexpr BlendFunc BlendFunc::PREMULTIPLIED_ALPHA{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::STRAIGHT_ALPHA{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

// Whether a number read from a file is one of the factors glBlendFunc accepts.
constexpr bool isBlendFactor(int64_t factor)
{
    // Switching on the full 64-bit value matters: narrowed to 32 bits first, 4294967297 would pass
    // as GL_ONE.
    switch (factor) {
    case GL_ZERO:
    case GL_ONE:
    case GL_SRC_COLOR:
    case GL_ONE_MINUS_SRC_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_DST_COLOR:
    case GL_ONE_MINUS_DST_COLOR:
    case GL_SRC_ALPHA_SATURATE:
    case GL_CONSTANT_COLOR:
    case GL_ONE_MINUS_CONSTANT_COLOR:
    case GL_CONSTANT_ALPHA:
    case GL_ONE_MINUS_CONSTANT_ALPHA:
        return true;
    default:
        return false;
    }
}

} // namespace engine
