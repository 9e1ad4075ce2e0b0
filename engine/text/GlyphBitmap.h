#pragma once

#include <vector>

namespace engine {

// A rasterised letter in rows of width x bytesPerPixel bytes, top row first: one byte
// of coverage a pixel, or two (outline coverage, then glyph coverage) for outlined
// fonts. Empty when the letter has no pixels (a space).
struct GlyphBitmap {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 1;

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

} // namespace engine
