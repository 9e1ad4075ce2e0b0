#pragma once

#include <cstdint>

namespace engine {

// One letter of a font atlas. The rectangle (u, v, width, height) is in points in its
// page; the offsets, the advance and clipBottom are in pixels.
struct LetterDefinition {
    char16_t charCode = 0;
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // From the pen position to the rectangle's left edge.
    float offsetX = 0.0f;
    // From the top of the line down to the rectangle's top edge.
    float offsetY = 0.0f;
    int page = 0;
    // False: the character cannot be drawn.
    bool valid = false;
    int xAdvance = 0;
    // Between the rectangle's bottom and the line's bottom (TrueType letters only).
    int clipBottom = 0;
};

} // namespace engine
