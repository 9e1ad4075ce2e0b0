#pragma once

#include <GLES2/gl2.h>

namespace engine {

// Source and destination GL blend factors; {GL_ONE, GL_ZERO} means blending off.
struct BlendFunc {
    GLenum src;
    GLenum dst;

    static const BlendFunc NO_BLEND;
    static const BlendFunc PREMULTIPLIED_ALPHA;
    static const BlendFunc STRAIGHT_ALPHA;
    static const BlendFunc ADDITIVE;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};

inline constexpr BlendFunc BlendFunc::NO_BLEND{GL_ONE, GL_ZERO};
inline constexpr BlendFunc BlendFunc::PREMULTIPLIED_ALPHA{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::STRAIGHT_ALPHA{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

} // namespace engine
