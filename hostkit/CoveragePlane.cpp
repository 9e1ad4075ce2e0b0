/*
 * Accumulates rendered glyphs in one 8-bit plane, stored row by row from the top. addGlyph
 * rasterises an outline at its sub-pixel x and works out the bitmap's corner. blend then clips the
 * bitmap to the plane and mixes it into _coverage.
 */
#include "hostkit/CoveragePlane.h"

#include <algorithm>

namespace hostkit {

CoveragePlane::CoveragePlane(int width, int height)
    : _width(width)
    , _height(height)
    , _coverage(static_cast<size_t>(width) * static_cast<size_t>(height), 0)
{
}

void CoveragePlane::addGlyph(FT_Glyph glyph, FT_Pos x, int baseline)
{
    // The low six bits of a 26.6 number are its fraction: x = 100 is 1 pixel and 36/64. The
    // fraction shifts the outline before rendering, the whole pixel goes into blend's left.
    FT_Vector fraction{x & 63, 0};
    // The final 1 destroys the outline on success and puts the bitmap glyph in its place. On
    // failure glyph is unchanged, so the one FT_Done_Glyph below frees whichever is left.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &fraction, 1) == 0) {
        const auto* rendered = reinterpret_cast<FT_BitmapGlyph>(glyph);
        if (rendered->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            blend(rendered->bitmap, static_cast<int>(x >> 6) + rendered->left, baseline - rendered->top);
        }
    }
    FT_Done_Glyph(glyph);
}

void CoveragePlane::blend(const FT_Bitmap& bitmap, int left, int top)
{
    const int rows = static_cast<int>(bitmap.rows);
    const int columns = static_cast<int>(bitmap.width);
    const int firstRow = std::max(0, -top);
    const int lastRow = std::min(rows, _height - top);
    const int firstColumn = std::max(0, -left);
    const int lastColumn = std::min(columns, _width - left);
    for (int row = firstRow; row < lastRow; ++row) {
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch + firstColumn;
        uint8_t* target = &_coverage[static_cast<size_t>(top + row) * static_cast<size_t>(_width)
            + static_cast<size_t>(left + firstColumn)];
        for (int column = 0; column < lastColumn - firstColumn; ++column) {
            const unsigned add = source[column];
            const unsigned have = target[column];
            // The 127 rounds to nearest. 128 over 128 gives 128 + (16256 + 127) / 255 = 192, and
            // the result cannot pass 255.
            target[column] = static_cast<uint8_t>(have + (add * (255 - have) + 127) / 255);
        }
    }
}

} // namespace hostkit
