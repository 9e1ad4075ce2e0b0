#pragma once

namespace engine {

// Which characters a TrueType atlas prepares when it is made; DYNAMIC prepares none and
// letters come as text needs them.
enum class GlyphCollection {
    DYNAMIC = 0,
    NEHE = 1,
    ASCII = 2,
    CUSTOM = 3,
};

} // namespace engine
