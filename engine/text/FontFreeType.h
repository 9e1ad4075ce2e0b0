#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include "engine/core/Rect.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphBitmap.h"

namespace engine {

// One face (index 0) of a TrueType file at one pixel size, optionally as distance
// fields or with a stroked outline. Letters rasterise one at a time for the atlas.
// A file's bytes are read once and shared by every face made from it. A letter the face
// lacks or draws blank comes from the installed font FontFallbacks names for it, whose
// face the font opens once, at its own size.
class FontFreeType : public Font {
public:
    // The border a distance field adds on each side of a glyph, in pixels.
    static constexpr int DistanceMapSpread = 3;

    // A new font with one reference for the caller (not autoreleased), or null (logged)
    // when the file is missing or empty or FreeType refuses the face, its Unicode map
    // or the size. The size is in points; the pixel size is size x content scale factor.
    static FontFreeType* create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
        const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Ends the library once no face or stroker is left.
    static void shutdownFreeType();
    // Faces alive that were made from the file (the count of its shared bytes).
    static unsigned getFontDataUseCount(const std::string& fontName);

    ~FontFreeType() override;

    // A new atlas that takes over the caller's reference to this font; NEHE, ASCII
    // and CUSTOM atlases hold their whole set at once.
    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text, int& count) const override;
    // Line height and ascender of the face at its size, in whole pixels.
    int getFontMaxHeight() const override;
    virtual int getFontAscender() const;

    // The letter's pixels. rect gets the glyph's top-left corner relative to the pen
    // on the baseline (y down, so negative above it) and its size, in whole pixels.
    // False, with a zero rectangle and advance, when neither the face nor an installed
    // font has the character, or it cannot be rendered. True with an empty bitmap for a
    // blank letter (a space).
    bool rasterizeGlyph(char16_t charCode, GlyphBitmap& bitmap, Rect& rect, int& xAdvance) const;
    // Writes the letter into a page buffer of 512 x 512 pixels (two bytes a pixel when
    // outlined) at (x, y), clipped to the cell of cellWidth x cellHeight there and to
    // the page. Distance-field fonts write the field of the bitmap.
    void blitGlyph(unsigned char* page, int x, int y, const GlyphBitmap& bitmap, int cellWidth, int cellHeight) const;
    int getKerningForPair(char16_t first, char16_t second) const;

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    FT_Face getFace() const { return _fontRef; }

private:
    FontFreeType(bool distanceFieldEnabled, int outline);

    struct FaceDeleter {
        void operator()(FT_FaceRec_* face) const;
    };
    using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

    bool openFace(const std::string& fontName, int fontSize);
    // The face that draws the character and its glyph there: this font's own face unless
    // it lacks the letter or draws it blank and an installed font draws it.
    FT_Face faceFor(char16_t charCode, FT_UInt& glyphIndex) const;
    // The fallback font's face at this font's size, opened on first need; null when it
    // cannot be used.
    FT_Face fallbackFace(const std::string& path, int faceIndex) const;
    // The stroked border of the glyph as 8-bit coverage, with its box in 26.6 units.
    bool rasterizeOutline(FT_Face face, FT_UInt glyphIndex, GlyphBitmap& outline, FT_BBox& box) const;
    bool blendOutline(FT_Face face, FT_UInt glyphIndex, GlyphBitmap& bitmap, Rect& rect, int& xAdvance) const;

    FT_Face _fontRef = nullptr;
    FT_F26Dot6 _charSize = 0;
    // Null where the font could not be opened, so it is tried once.
    mutable std::map<std::pair<std::string, int>, FacePtr> _fallbackFaces;
    FT_Stroker _stroker = nullptr;
    bool _holdsLibraryForStroker = false;
    bool _holdsLibraryForFace = false;
    std::string _fontName;
    bool _holdsFontData = false;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
};

} // namespace engine
