#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct TextColor {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
};

// How a piece of text is drawn with an installed font.
struct TextStyle {
    // Family name such as "Helvetica" or "微软雅黑"; a name that is not installed draws
    // with the default sans-serif face, and characters it lacks with a face that has them.
    std::string fontName;
    int fontSize = 0;     // pixels per em, above 0
    int boundsWidth = 0;  // wrapping width and box width in pixels; 0: unbounded
    int boundsHeight = 0; // box height in pixels; 0: unbounded
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    TextColor fill;
    bool strokeEnabled = false;
    TextColor strokeColor{0, 0, 0};
    float strokeSize = 0.0f; // pixels the outline reaches out from each glyph
};

struct TextSize {
    int width = 0;
    int height = 0;
};

// What a reader sees of a laid-out text: the lines that hold anything drawn, what the
// last of them draws (letters, digits, punctuation) and the tallest letter's or digit's
// ink in pixels (0 for a text of symbols alone: a "=" is short by its nature).
struct TextLines {
    int lines = 0;
    int lastLineLetters = 0;
    int tallestLetter = 0;
};

// RGBA8888 with premultiplied alpha, rows top first, exactly width x height x 4 bytes.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The largest bitmap side drawText makes; larger requests are refused.
constexpr int kMaxTextBitmapSide = 4096;

// The size the text takes, word-wrapped within the bounds (0: unbounded) and cut to them,
// in whole pixels rounded up; (0, 0) when no font can draw it or the size is not above 0.
TextSize measureText(const std::u32string& text, const TextStyle& style);

// The sides of the bitmap drawText would make of the text, found without drawing it;
// (0, 0) where drawText would refuse.
TextSize textBitmapSize(const std::u32string& text, const TextStyle& style);

// The lines of the text as drawText lays it out (every line, also those the bounds'
// height cuts); all 0 when no font can draw it or the size is not above 0.
TextLines describeText(const std::u32string& text, const TextStyle& style);

// Draws the text into a bitmap as large as the bounds where they exceed the measured
// text (the text placed in the box by the alignment), else as the text, plus
// ceil(strokeSize) on every side when the stroke is on: the outline is drawn first and
// the filled glyphs over it. False, with a log line and an empty bitmap, for a size not
// above 0, a bitmap larger than kMaxTextBitmapSide, or when no installed font can draw.
// Main thread only.
bool drawText(const std::u32string& text, const TextStyle& style, TextBitmap& out);

} // namespace hostkit
