/*
 * Turns text into lines of placed glyphs that fit a wrapping width. build runs the steps in a
 * fixed order: shape makes one item per character with face, glyph and advance, the line-break and
 * word tables are filled beside them, lineEnd picks each line's end, fillLastLines may move some
 * of those ends, and addLine places the glyphs. Items, _breaks and _splitsWord share the index of
 * the character in the text. Widths are 26.6 fixed point; heights are rounded up to whole pixels.
 */
#include "hostkit/TextLayout.h"

#include <ft2build.h>
#include FT_ADVANCES_H
#include <linebreak.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "hostkit/FontFaces.h"
#include "hostkit/WordBreaks.h"

namespace hostkit {

namespace {

bool isLineControl(char32_t cp)
{
    return (cp < 0x20 && cp != U'\t') || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

bool isSpace(char32_t cp)
{
    return cp == U' ' || cp == U'\t' || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A);
}

int ceilPixels(FT_Pos value)
{
    // Rounds up from 26.6: 64 gives 1 and 65 gives 2.
    return static_cast<int>((value + 63) >> 6);
}

FT_Pos kerning(FT_Face face, FT_UInt left, FT_UInt right)
{
    if (left == 0 || right == 0 || !FT_HAS_KERNING(face)) {
        return 0;
    }
    FT_Vector delta{};
    if (FT_Get_Kerning(face, left, right, FT_KERNING_UNFITTED, &delta) != 0) {
        return 0;
    }
    return delta.x;
}

const char* breakLanguage()
{
    static const bool ready = [] {
        init_linebreak();
        return true;
    }();
    (void)ready;
    return nullptr;
}

} // namespace

bool TextLayout::build(const std::u32string& text, const std::string& family, int pixelSize, int maxWidth)
{
    _lines.clear();
    _items.clear();
    _pixelSize = pixelSize;
    if (pixelSize <= 0 || !shape(text, family)) {
        return false;
    }
    _breaks.assign(text.size(), LINEBREAK_NOBREAK);
    if (!text.empty()) {
        const char* language = breakLanguage();
        set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), text.size(), language, _breaks.data());
    }
    const FT_Pos limit = maxWidth > 0 ? static_cast<FT_Pos>(maxWidth) * 64 : 0;
    // Words matter only where lines wrap.
    _splitsWord = limit > 0 ? WordBreaks::splitsWord(text) : std::vector<char>(text.size(), 0);
    std::vector<size_t> ends;
    size_t start = 0;
    // Runs once even for empty text, which then has one line of the primary face's height. It ends
    // because lineEnd passes start while items remain.
    do {
        ends.push_back(lineEnd(start, limit));
        start = ends.back();
    } while (start < _items.size());
    if (limit > 0) {
        fillLastLines(ends, limit);
    }
    start = 0;
    for (const size_t end : ends) {
        addLine(start, end);
        start = end;
    }
    return true;
}

bool TextLayout::allowsBreak(size_t i) const
{
    return _breaks[i] == LINEBREAK_ALLOWBREAK;
}

bool TextLayout::wordBreak(size_t i) const
{
    return allowsBreak(i) && _splitsWord[i] == 0;
}

bool TextLayout::softBreakAt(size_t end) const
{
    // True only where wrapping chose the end: neither the end of the text nor a line break written
    // in it counts.
    return end > 0 && end < _items.size() && _breaks[end - 1] != LINEBREAK_MUSTBREAK;
}

int TextLayout::letters(size_t start, size_t end) const
{
    int count = 0;
    for (size_t i = start; i < end; ++i) {
        count += _items[i].visible && !_items[i].space ? 1 : 0;
    }
    return count;
}

FT_Pos TextLayout::kerningBefore(size_t i, size_t start) const
{
    const Item& item = _items[i];
    // The first item of a line has no left neighbour, and glyph indexes of different faces cannot
    // be paired.
    return i > start && _items[i - 1].face == item.face ? kerning(item.face, _items[i - 1].index, item.index) : 0;
}

FT_Pos TextLayout::span(size_t start, size_t end) const
{
    FT_Pos pen = 0;
    FT_Pos width = 0;
    for (size_t i = start; i < end; ++i) {
        const Item& item = _items[i];
        if (!item.visible) {
            continue;
        }
        pen += kerningBefore(i, start);
        pen += item.advance;
        // Spaces move the pen but not the width, so trailing ones are not measured.
        if (!item.space) {
            width = pen;
        }
    }
    return width;
}

void TextLayout::fillLastLines(std::vector<size_t>& ends, FT_Pos maxWidth) const
{
    for (size_t k = 1; k < ends.size(); ++k) {
        const bool endsParagraph = !softBreakAt(ends[k]);
        const size_t above = k >= 2 ? ends[k - 2] : 0;
        const size_t start = ends[k - 1];
        if (!endsParagraph || !softBreakAt(start) || letters(start, ends[k]) >= kShortestLastLine) {
            continue;
        }
        // The latest break of the line above that gives the last line enough letters,
        // keeps a letter above and still fits; one inside a word only where no word
        // boundary does.
        size_t chosen = 0;
        size_t insideWord = 0;
        // Each smaller b makes the last line longer and the line above shorter. So the search can
        // stop for good once the last line is too wide or nothing drawn is left above, while a
        // last line still too short goes on to the next break.
        for (size_t b = start - 1; b > above; --b) {
            if (!allowsBreak(b - 1)) {
                continue;
            }
            if (span(b, ends[k]) > maxWidth || letters(above, b) == 0) {
                break;
            }
            if (letters(b, ends[k]) < kShortestLastLine) {
                continue;
            }
            if (wordBreak(b - 1)) {
                chosen = b;
                break;
            }
            insideWord = insideWord == 0 ? b : insideWord;
        }
        if (chosen != 0 || insideWord != 0) {
            ends[k - 1] = chosen != 0 ? chosen : insideWord;
        }
    }
}

bool TextLayout::shape(const std::u32string& text, const std::string& family)
{
    FontFaces& faces = FontFaces::shared();
    _primary = faces.primaryFace(family);
    if (_primary == nullptr || !FontFaces::setPixelSize(_primary, _pixelSize)) {
        return false;
    }
    _items.reserve(text.size());
    for (const char32_t cp : text) {
        Item item;
        item.face = _primary;
        if (isLineControl(cp)) {
            // The item is kept, though nothing is drawn, so that indexes stay in step with the
            // break tables.
            item.visible = false;
            _items.push_back(item);
            continue;
        }
        const char32_t drawn = cp == U'\t' ? U' ' : cp;
        item.space = isSpace(cp);
        item.letter = u_isalnum(static_cast<UChar32>(cp)) != 0;
        FT_Face face = faces.faceFor(family, drawn);
        // Without a usable fallback the primary face stays, and a character it lacks gets index 0,
        // its missing-glyph shape.
        if (face != nullptr && FontFaces::setPixelSize(face, _pixelSize)) {
            item.face = face;
        }
        item.index = FT_Get_Char_Index(item.face, drawn);
        FT_Fixed advance = 0;
        if (FT_Get_Advance(item.face, item.index, FT_LOAD_NO_HINTING, &advance) == 0) {
            // From 16.16 to 26.6: 10.5 pixels are 688128, and shifted by 10 give 672 = 10.5 * 64.
            item.advance = advance >> 10;
        }
        _items.push_back(item);
    }
    return true;
}

size_t TextLayout::lineEnd(size_t start, FT_Pos maxWidth) const
{
    const size_t none = _items.size();
    size_t lastBreak = none;
    size_t lastWordBreak = none;
    FT_Pos pen = 0;
    for (size_t i = start; i < _items.size(); ++i) {
        const Item& item = _items[i];
        pen += kerningBefore(i, start);
        const FT_Pos right = pen + item.advance;
        // Spaces may hang past the limit, and i > start keeps at least one character on a line,
        // without which build would loop forever. With advances of 10 pixels and a limit of 45,
        // "ab cd" overflows at d (50); the last break is after the space at index 2, so the line
        // ends at 3.
        if (maxWidth > 0 && i > start && item.visible && !item.space && right > maxWidth) {
            // A word boundary wins even over a later break inside a word; with no break at all the
            // line is cut before the item that overflows.
            if (lastWordBreak != none) {
                return lastWordBreak + 1;
            }
            return lastBreak != none ? lastBreak + 1 : i;
        }
        pen = right;
        if (_breaks[i] == LINEBREAK_MUSTBREAK) {
            return i + 1;
        }
        if (allowsBreak(i)) {
            lastBreak = i;
        }
        if (wordBreak(i)) {
            lastWordBreak = i;
        }
    }
    return _items.size();
}

void TextLayout::addLine(size_t start, size_t end)
{
    TextLine line;
    line.begin = start;
    line.end = end;
    FT_Pos pen = 0;
    int descent = 0;
    int height = 0;
    // Reads the face's current size, which shape set, so no other size may be set on the face
    // before this. FreeType's descender is negative below the baseline.
    auto measureFace = [&](FT_Face face) {
        const FT_Size_Metrics& metrics = face->size->metrics;
        line.ascent = std::max(line.ascent, ceilPixels(metrics.ascender));
        descent = std::max(descent, ceilPixels(-metrics.descender));
        height = std::max(height, ceilPixels(metrics.height));
    };
    for (size_t i = start; i < end; ++i) {
        const Item& item = _items[i];
        if (!item.visible) {
            continue;
        }
        pen += kerningBefore(i, start);
        if (!item.space) {
            line.glyphs.push_back(PlacedGlyph{item.face, item.index, pen, item.letter});
            line.width = pen + item.advance;
        }
        pen += item.advance;
        measureFace(item.face);
    }
    // A line with nothing visible, such as a bare line break, takes the primary face's height.
    if (line.ascent == 0 && descent == 0) {
        measureFace(_primary);
    }
    line.height = std::max(height, line.ascent + descent);
    _lines.push_back(std::move(line));
}

int TextLayout::width() const
{
    FT_Pos widest = 0;
    for (const TextLine& line : _lines) {
        widest = std::max(widest, line.width);
    }
    return ceilPixels(widest);
}

int TextLayout::height() const
{
    int total = 0;
    for (const TextLine& line : _lines) {
        total += line.height;
    }
    return total;
}

} // namespace hostkit
