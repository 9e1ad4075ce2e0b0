/*
 * Builds the fixed character sets and keeps a font's choice of glyphs. The sets are made once, on
 * first use, and last until the program ends, while a custom text belongs to the font and takes
 * precedence over them.
 */
#include "engine/text/Font.h"

#include <string>

namespace engine {

namespace {

void appendUTF8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else {
        // Two bytes reach up to U+07FF, enough for the sets here, which end at U+00FE: U+00E9
        // becomes C3 A9.
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendRange(std::string& text, char32_t first, char32_t last)
{
    for (char32_t code = first; code <= last; ++code) {
        appendUTF8(text, code);
    }
}

} // namespace

const char* Font::glyphsNehe()
{
    static const std::string text = [] {
        std::string glyphs;
        appendRange(glyphs, 0x21, 0x7E);
        glyphs += ' ';
        return glyphs;
    }();
    return text.c_str();
}

const char* Font::glyphsAscii()
{
    static const std::string text = [] {
        std::string glyphs = "\"!";
        appendRange(glyphs, 0x23, 0x7E);
        appendRange(glyphs, 0xA1, 0xFE);
        glyphs += ' ';
        return glyphs;
    }();
    return text.c_str();
}

std::unique_ptr<int[]> Font::newKerningArray(const std::u16string& text, int& count)
{
    count = static_cast<int>(text.size());
    if (count == 0) {
        return nullptr;
    }
    // The trailing () zeroes the entries; without it they would be indeterminate.
    return std::unique_ptr<int[]>(new int[text.size()]());
}

void Font::setGlyphCollection(GlyphCollection glyphs, const char* customGlyphs)
{
    _customGlyphs.clear();
    _hasCustomGlyphs = false;
    if ((glyphs == GlyphCollection::DYNAMIC || glyphs == GlyphCollection::CUSTOM) && customGlyphs != nullptr) {
        _customGlyphs = customGlyphs;
        _hasCustomGlyphs = true;
    }
    _usedGlyphs = glyphs;
}

const char* Font::getCurrentGlyphCollection() const
{
    // The flag decides, not the text's length, so an empty custom text gives an empty string
    // rather than a fixed set. The pointer holds only until the next setGlyphCollection.
    if (_hasCustomGlyphs) {
        return _customGlyphs.c_str();
    }
    switch (_usedGlyphs) {
    case GlyphCollection::NEHE:
        return glyphsNehe();
    case GlyphCollection::ASCII:
        return glyphsAscii();
    default:
        return nullptr;
    }
}

} // namespace engine
