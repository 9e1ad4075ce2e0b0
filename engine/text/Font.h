#pragma once

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/text/GlyphCollection.h"

namespace engine {

class FontAtlas;

// Base of the font kinds (TrueType, bitmap and char-map fonts): builds the atlas that
// labels draw their letters from and gives pair kerning.
class Font : public Ref {
public:
    // The two fixed character sets, as UTF-8 texts: NEHE is U+0021 to U+007E then the
    // space (95 characters); ASCII is U+0022, U+0021, U+0023 to U+007E, U+00A1 to U+00FE,
    // then the space (189 characters).
    static const char* glyphsNehe();
    static const char* glyphsAscii();

    Font() = default;

    // A new atlas of this font (one reference for the caller), or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // Sets count to the text's length in UTF-16 units. Entry i is the adjustment in
    // pixels between letters i-1 and i; entry 0 is 0. Null for an empty text.
    virtual std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text, int& count) const = 0;
    // The characters to prepare at atlas creation: the custom text when there is one,
    // else the NEHE or ASCII set, else null.
    virtual const char* getCurrentGlyphCollection() const;
    virtual int getFontMaxHeight() const { return 0; }

    // NEHE and ASCII keep no custom text; DYNAMIC and CUSTOM keep a copy of the given
    // one (none for null).
    void setGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);
    GlyphCollection getGlyphCollection() const { return _usedGlyphs; }

protected:
    // A zeroed kerning array for the text (count set to its length); null when empty.
    static std::unique_ptr<int[]> newKerningArray(const std::u16string& text, int& count);

    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    bool _hasCustomGlyphs = false;
    std::string _customGlyphs;
};

} // namespace engine
