#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace hostkit {

// One glyph on a line: its face, glyph index and pen position (26.6 pixels from the
// line's start), and whether it is a letter or digit of any script (not punctuation or
// a symbol).
struct PlacedGlyph {
    FT_Face face = nullptr;
    FT_UInt index = 0;
    FT_Pos x = 0;
    bool letter = false;
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    size_t begin = 0; // the characters of the text the line holds: [begin, end)
    size_t end = 0;
    FT_Pos width = 0; // 26.6, up to the end of the last glyph that is not white space
    int ascent = 0;   // pixels from the line's top to its baseline
    int height = 0;   // pixels from this line's top to the next one's
};

// Text broken into lines at the break opportunities of the Unicode line-breaking rules
// (between words, around each Chinese character, after hyphens), each line no wider than
// the given width; a word wider than that breaks between characters. Between two Chinese
// characters a line breaks where a word ends (WordBreaks), inside a word only when no
// word boundary fits on the line. Hard line breaks
// always break; white space at a line's end takes no width. A wrapped paragraph's last
// line holds at least kShortestLastLine letters where an earlier break opportunity of
// the line above allows it and the moved words still fit: a character or two alone
// below a full line (a Chinese one with its full stop) reads as left behind. Main
// thread only.
class TextLayout {
public:
    static constexpr int kShortestLastLine = 3;

    // False when no installed font can draw the text. maxWidth 0: unbounded.
    bool build(const std::u32string& text, const std::string& family, int pixelSize, int maxWidth);

    const std::vector<TextLine>& lines() const { return _lines; }
    int pixelSize() const { return _pixelSize; }
    // Whole pixels, rounded up: the widest line, and every line's height added up.
    int width() const;
    int height() const;

private:
    struct Item {
        FT_Face face = nullptr;
        FT_UInt index = 0;
        FT_Pos advance = 0;
        bool space = false;  // takes width but ends no line's visible width
        bool visible = true; // false for line breaks and other control characters
        bool letter = false;
    };

    bool shape(const std::u32string& text, const std::string& family);
    size_t lineEnd(size_t start, FT_Pos maxWidth) const;
    // Whether a line may end after character i, and whether it does so without
    // splitting a word.
    bool allowsBreak(size_t i) const;
    bool wordBreak(size_t i) const;
    // Moves each wrapped paragraph's last break back until its last line holds enough
    // letters, where that line still fits; ends are the lines' ends in order.
    void fillLastLines(std::vector<size_t>& ends, FT_Pos maxWidth) const;
    bool softBreakAt(size_t end) const;
    int letters(size_t start, size_t end) const;
    // 26.6: the kerning between item i and the one before it on a line from start.
    FT_Pos kerningBefore(size_t i, size_t start) const;
    // 26.6: the width [start, end) takes as one line, white space at its end not counted.
    FT_Pos span(size_t start, size_t end) const;
    void addLine(size_t start, size_t end);

    std::vector<Item> _items;
    std::vector<char> _breaks;     // libunibreak's, after each character
    std::vector<char> _splitsWord; // 1 where an allowed break would split a word
    std::vector<TextLine> _lines;
    FT_Face _primary = nullptr;
    int _pixelSize = 0;
};

} // namespace hostkit
