/*
 * Names the horizontal and vertical positions for aligning text.
 */
#pragma once

namespace engine {

enum class TextHAlignment {
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

enum class TextVAlignment {
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

} // namespace engine
