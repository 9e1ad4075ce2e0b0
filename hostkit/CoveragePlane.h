#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdint>
#include <vector>

namespace hostkit {

// 8-bit coverage of a bitmap being drawn; glyphs are laid over each other ("over" of
// coverages), and whatever falls outside the plane is cut off.
class CoveragePlane {
public:
    CoveragePlane(int width, int height);

    // Renders an outline glyph (consumed) with its origin at (x, y) in 26.6 pixels,
    // y down from the top; the fraction of x is kept, so spacing is not rounded.
    void addGlyph(FT_Glyph glyph, FT_Pos x, int baseline);

    uint8_t at(int index) const { return _coverage[index]; }

private:
    void blend(const FT_Bitmap& bitmap, int left, int top);

    int _width;
    int _height;
    std::vector<uint8_t> _coverage;
};

} // namespace hostkit
