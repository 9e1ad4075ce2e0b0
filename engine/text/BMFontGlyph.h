#pragma once

#include <cstdint>

namespace engine {

// One character of a bitmap-font description: its rectangle in the font image (pixels,
// y from the image's top), offsets and advance in pixels.
struct BMFontGlyph {
    uint32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // From the pen position to the rectangle's left edge.
    int16_t xOffset = 0;
    // From the top of the line to the rectangle's top edge.
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

} // namespace engine
