/*
 * Tests turning UTF-32 text and a style into an RGBA bitmap, together with the functions that
 * measure, wrap and describe the same text. The tests build a style with a small helper, draw
 * through another that expects success, and then look at the alpha channel for where ink fell.
 * Expected sizes mostly come from measuring other text with the same style, so few checks depend
 * on exact font metrics. Together they cover the choice of face, line breaking, strokes, bounds
 * that cut, refused requests and letters that are drawn again after many others.
 */
#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/TextDrawing.h"
#include "hostkit/TextLayout.h"
#include "tests/support/LogCapture.h"

namespace {

using hostkit::TextBitmap;
using hostkit::TextStyle;

// Leaves every field but the font and size at its default, so a test sets only what it is about.
TextStyle style(const std::string& font, int size)
{
    TextStyle result;
    result.fontName = font;
    result.fontSize = size;
    return result;
}

// For drawings that must succeed: a refusal is recorded as a failure, but the test runs on with
// whatever bitmap came back. Tests of refusals call drawText themselves.
TextBitmap draw(const std::u32string& text, const TextStyle& textStyle)
{
    TextBitmap bitmap;
    EXPECT_TRUE(hostkit::drawText(text, textStyle, bitmap));
    return bitmap;
}

// Pixels take four bytes with alpha last, and rows follow each other without padding. In a bitmap
// 10 wide, x 2 and y 1 lead to byte (1 * 10 + 2) * 4 + 3 = 51. The position is not checked, so
// callers must keep x and y inside the bitmap.
int alphaAt(const TextBitmap& bitmap, int x, int y)
{
    return bitmap.rgba[(static_cast<size_t>(y) * bitmap.width + x) * 4 + 3];
}

// The rows and columns that hold any ink.
struct Ink {
    // -1 means no ink has been found. Once set, the edges are inclusive, so the ink is bottom -
    // top + 1 rows high.
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    bool empty() const { return left < 0; }
};

// Any alpha above zero counts as ink, faint edges included. Ink at (5, 2) and (3, 4) gives left 3,
// top 2, right 5 and bottom 4.
Ink inkOf(const TextBitmap& bitmap)
{
    Ink ink;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (alphaAt(bitmap, x, y) == 0) {
                continue;
            }
            // Rows are visited from the top down, so the first inked row is the top and the latest
            // one the bottom. Columns start again with each row, so left and right need a
            // comparison.
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.top = ink.top < 0 ? y : ink.top;
            ink.right = std::max(ink.right, x);
            ink.bottom = y;
        }
    }
    return ink;
}

TEST(TextDrawingTest, HelloIsAPremultipliedBitmapOfTheMeasuredSizeInTheFillColour)
{
    TextStyle textStyle = style("Helvetica", 24);
    textStyle.fill = {200, 100, 50};
    const TextBitmap bitmap = draw(U"Hello", textStyle);
    const hostkit::TextSize measured = hostkit::measureText(U"Hello", textStyle);

    EXPECT_EQ(bitmap.width, measured.width);
    EXPECT_EQ(bitmap.height, measured.height);
    // The loop below reads four bytes at a time, so a wrong size has to stop the test here.
    ASSERT_EQ(bitmap.rgba.size(), static_cast<size_t>(bitmap.width) * bitmap.height * 4);
    // Loose lower limits: they rule out an empty or tiny bitmap without fixing the exact metrics
    // of the face.
    EXPECT_GT(bitmap.width, 40);
    EXPECT_GT(bitmap.height, 20);
    int solid = 0;
    int partial = 0;
    // A pixel with alpha 128 should hold about 100, 50 and 25 for this fill (200 * 128 / 255 =
    // 100). The tolerance of 1 leaves room for rounding either way.
    for (size_t i = 0; i < bitmap.rgba.size(); i += 4) {
        const int r = bitmap.rgba[i];
        const int g = bitmap.rgba[i + 1];
        const int b = bitmap.rgba[i + 2];
        const int a = bitmap.rgba[i + 3];
        // Premultiplied: every channel is the fill colour scaled by the coverage.
        EXPECT_NEAR(r, 200 * a / 255, 1) << "pixel " << i / 4;
        EXPECT_NEAR(g, 100 * a / 255, 1) << "pixel " << i / 4;
        EXPECT_NEAR(b, 50 * a / 255, 1) << "pixel " << i / 4;
        solid += a == 255;
        partial += a > 0 && a < 255;
    }
    EXPECT_GT(solid, 50) << "the stems are fully covered";
    EXPECT_GT(partial, 20) << "the edges are antialiased";
}

TEST(TextDrawingTest, AFontThatIsNotInstalledDrawsWithTheDefaultFaceAndChineseWithAFaceThatHasIt)
{
    testsupport::LogCapture log;
    const TextBitmap fallback = draw(U"Hello", style("Marker Felt Nowhere", 20));
    const TextBitmap standard = draw(U"Hello", style("", 20));
    EXPECT_EQ(fallback.rgba, standard.rgba);
    EXPECT_TRUE(log.contains("no font named \"Marker Felt Nowhere\""));

    // A missing-glyph box would look the same for every character.
    const TextBitmap first = draw(U"订", style("Marker Felt Nowhere", 20));
    const TextBitmap second = draw(U"单", style("Marker Felt Nowhere", 20));
    // Ink is checked in both bitmaps, because a blank one would also differ from a drawn one.
    EXPECT_FALSE(inkOf(first).empty());
    EXPECT_FALSE(inkOf(second).empty());
    EXPECT_NE(first.rgba, second.rgba);

    // A family named in Chinese stands for a Chinese face, Latin letters included.
    EXPECT_EQ(draw(U"Hello", style("微软雅黑", 20)).rgba, draw(U"Hello", style("WenQuanYi Micro Hei", 20)).rgba);
}

TEST(TextDrawingTest, AnInstalledFamilyIsUsedByItsName)
{
    const TextBitmap mono = draw(U"iiiWWW", style("WenQuanYi Micro Hei Mono", 20));
    const TextBitmap proportional = draw(U"iiiWWW", style("WenQuanYi Micro Hei", 20));
    // A proportional face makes i much narrower than W, a monospaced one gives both the same
    // advance. Equal widths would suggest that both names led to the same face.
    EXPECT_NE(mono.width, proportional.width);
}

// Lines are counted in units of one line of the same script.
TEST(TextDrawingTest, TextWrapsAtWordsAndAroundChineseCharactersWithinTheWidth)
{
    const TextStyle base = style("Helvetica", 20);
    const hostkit::TextSize glyph = hostkit::measureText(U"订", base);
    const hostkit::TextSize latinLine = hostkit::measureText(U"Hello", base);
    const hostkit::TextSize phrase = hostkit::measureText(U"Hello world", base);
    // Once the phrase is broken at its space, the wider of the two words sets the width.
    const int longerWord = std::max(latinLine.width, hostkit::measureText(U"world", base).width);
    struct Case {
        std::u32string text;
        int boundsWidth;
        int lineHeight;
        int lines;
        int maxWidth;
    };
    // With a glyph 20 wide the first bounds are 50: two characters take 40, a third would need 60,
    // so four characters make two lines. The two phrase rows show that the limit is inclusive: the
    // exact width holds the phrase, one pixel less breaks it. Bounds of 0 do not wrap, a newline
    // at the end opens no further line, and a word without a place to break is split by width.
    const Case cases[] = {
        {U"订单完成", glyph.width * 5 / 2, glyph.height, 2, glyph.width * 2},
        {U"订单完成", 0, glyph.height, 1, glyph.width * 4},
        {U"Hello world", phrase.width - 1, latinLine.height, 2, longerWord},
        {U"Hello world", phrase.width, latinLine.height, 1, phrase.width},
        {U"Hello\nworld", 0, latinLine.height, 2, longerWord},
        {U"Hello\n", 0, latinLine.height, 1, latinLine.width},
        {U"HelloHelloHello", latinLine.width, latinLine.height, 3, latinLine.width},
    };
    for (const Case& c : cases) {
        TextStyle textStyle = base;
        textStyle.boundsWidth = c.boundsWidth;
        const hostkit::TextSize size = hostkit::measureText(c.text, textStyle);
        EXPECT_EQ(size.height, c.lines * c.lineHeight) << "bounds " << c.boundsWidth;
        EXPECT_LE(size.width, c.maxWidth) << "bounds " << c.boundsWidth;
        if (c.boundsWidth > 0) {
            EXPECT_LE(size.width, c.boundsWidth);
        }
    }
}

TEST(TextDrawingTest, WrappedChineseShowsTwoCharactersOnEachOfTwoLines)
{
    TextStyle textStyle = style("Thonburi", 24);
    const hostkit::TextSize glyph = hostkit::measureText(U"订", textStyle);
    textStyle.boundsWidth = glyph.width * 5 / 2;
    const TextBitmap bitmap = draw(U"订单完成", textStyle);

    // The bitmap takes the whole bounds width, although the two characters on each line fill only
    // about four fifths of it.
    EXPECT_EQ(bitmap.width, textStyle.boundsWidth);
    EXPECT_EQ(bitmap.height, 2 * glyph.height);
    // Drawn without bounds, so this bitmap is only as wide as its two characters.
    const TextBitmap firstLine = draw(U"订单", style("Thonburi", 24));
    // The first line is drawn as the two characters alone would be.
    for (int y = 0; y < firstLine.height; ++y) {
        // The same x can be used in both bitmaps because the wrapped line starts at the left edge
        // of its wider bitmap. The assertion ends the test at the first difference, not once per
        // pixel.
        for (int x = 0; x < firstLine.width; ++x) {
            ASSERT_EQ(alphaAt(bitmap, x, y), alphaAt(firstLine, x, y)) << x << "," << y;
        }
    }
    int inkBelow = 0;
    // Every line takes one glyph height, so the second begins at this row.
    for (int y = glyph.height; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            inkBelow += alphaAt(bitmap, x, y) > 0;
        }
    }
    // Shows that the second line is really drawn and not just given room.
    EXPECT_GT(inkBelow, 50);
}

// A wrapped paragraph's last line is never a letter or two left behind where the line
// above can give it a word and the two still fit; hard breaks stay where they are.
TEST(TextDrawingTest, AWrappedParagraphsLastLineHoldsAtLeastThreeLettersWhereTheyFit)
{
    TextStyle base = style("Thonburi", 20);
    const int glyph = hostkit::measureText(U"订", base).width;
    const int hello = hostkit::measureText(U"Hello world", base).width;
    struct Case {
        const char* what;
        std::u32string text;
        int boundsWidth;
        int lines;
        // Punctuation counts and a space does not: 限购。 is 3, and "world ok" is 7.
        int lastLineLetters;
    };
    // The Latin bounds hold exactly "Hello world", which would leave "ok" alone, so "world" moves
    // down to join it. 订单完成 stays two and two, because a third character does not fit in two and a
    // half glyph widths. In the last row the first paragraph's five characters fit on one line,
    // and the second is balanced by itself into two, which makes three.
    const Case cases[] = {
        // Seven a line would leave 购 with its full stop below; 限 goes down with them.
        {"a Chinese word with its full stop", U"获得金币每日限购。", glyph * 15 / 2, 2, 3},
        {"a Latin word", U"Hello world ok", hello, 2, 7},
        {"a last line that would not fit", U"订单完成", glyph * 5 / 2, 2, 2},
        {"a hard break", U"订单完成\n好", 0, 2, 1},
        {"a hard break in a wrapped text", U"获得金币每日限\n购。", glyph * 15 / 2, 2, 2},
        {"a paragraph per line", U"订单完成了\n获得金币每日限购。", glyph * 15 / 2, 3, 3},
    };
    for (const Case& c : cases) {
        TextStyle textStyle = base;
        textStyle.boundsWidth = c.boundsWidth;
        const hostkit::TextLines found = hostkit::describeText(c.text, textStyle);
        EXPECT_EQ(found.lines, c.lines) << c.what;
        EXPECT_EQ(found.lastLineLetters, c.lastLineLetters) << c.what;
        if (c.boundsWidth > 0) {
            // Moving a word down must not make the last line wider than the bounds.
            EXPECT_LE(hostkit::measureText(c.text, textStyle).width, c.boundsWidth) << c.what;
        }
    }
}

// ICU takes code points as UChar32, which is 32 bits wide like char32_t, hence the cast.
// toUTF8String appends to out and returns a reference to it, which is copied into the result.
std::string utf8(const std::u32string& text)
{
    std::string out;
    return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
        static_cast<int32_t>(text.size()))
        .toUTF8String(out);
}

// The text of each line, joined by " / ".
std::string lineTexts(const std::u32string& text, const std::string& family, int size, int maxWidth)
{
    hostkit::TextLayout layout;
    EXPECT_TRUE(layout.build(text, family, size, maxWidth));
    std::string joined;
    for (const hostkit::TextLine& line : layout.lines()) {
        // begin and end count code points of the input, with end exclusive, so the line is cut
        // from the UTF-32 text first and converted afterwards.
        joined += (joined.empty() ? "" : " / ") + utf8(text.substr(line.begin, line.end - line.begin));
    }
    return joined;
}

// Chinese lines break where a word ends (a break is allowed around every character, also
// inside a word), inside a word only where no word's end fits on the line. Each width is
// that of the words a line held before, up to the character the word was split after.
TEST(TextDrawingTest, ChineseLinesBreakBetweenWordsWhereOneFits)
{
    const TextStyle base = style("Thonburi", 20);
    const struct {
        std::u32string text;
        // Its measured width becomes the line width. It ends inside a word, such as after 做 in 做菜
        // or 体 in 体力, where a break by width alone would fall.
        std::u32string widthOf;
        const char* lines;
    } cases[] = {
        {U"差一点就过关了！升级厨具和桌椅，做菜更快、客人更耐心，再来挑战吧！", U"差一点就过关了！升级厨具和桌椅，做",
            "差一点就过关了！升级厨具和桌椅， / 做菜更快、客人更耐心，再来挑战吧！"},
        {U"立即恢复30点体力，每日限购。", U"立即恢复30点体", "立即恢复30点 / 体力，每日 / 限购。"},
        {U"获得20000金币，每日限购。", U"获得20000金", "获得20000 / 金币，每日 / 限购。"},
        // 差一点 is one word wider than the line.
        {U"差一点就", U"差一", "差一 / 点就"},
    };
    for (const auto& c : cases) {
        const int width = hostkit::measureText(c.widthOf, base).width;
        EXPECT_EQ(lineTexts(c.text, base.fontName, base.fontSize, width), c.lines) << utf8(c.text) << " in " << width;
    }
}

// The game's labels ask for "微软雅黑", drawn with WenQuanYi Micro Hei, which maps
// pinyin tone letters and a few symbols to glyphs with no outline.
TEST(TextDrawingTest, LettersTheFaceDrawsBlankAreDrawnWithAFaceThatHasThem)
{
    const std::u32string name = U"Lǚ Bù";
    const TextStyle game = style("微软雅黑", 24);
    hostkit::TextLayout layout;
    ASSERT_TRUE(layout.build(name, game.fontName, game.fontSize, 0));
    // Asserted, like the glyph count below, because the code goes on to index the first line and
    // its glyphs.
    ASSERT_EQ(layout.lines().size(), 1u);
    // The space takes its width but places no glyph.
    const std::vector<hostkit::PlacedGlyph>& glyphs = layout.lines()[0].glyphs;
    ASSERT_EQ(glyphs.size(), 4u);
    const TextBitmap bitmap = draw(name, game);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Every letter leaves ink between its pen position and the next one's.
        const int left = static_cast<int>(glyphs[i].x >> 6);
        // Positions are in 64ths of a pixel, so shifting by 6 drops the fraction: 672 >> 6 is 10.
        // The last letter has no successor and is searched up to the bitmap's edge. The range for
        // ǚ also takes in the space after it.
        const int right = i + 1 < glyphs.size() ? static_cast<int>(glyphs[i + 1].x >> 6) : bitmap.width;
        bool inked = false;
        for (int y = 0; y < bitmap.height && !inked; ++y) {
            for (int x = left; x < right && !inked; ++x) {
                inked = alphaAt(bitmap, x, y) != 0;
            }
        }
        EXPECT_TRUE(inked) << "letter " << i << " of Lǚ Bù, without its space";
    }
    // Glyph 1 is ǚ and glyph 0 is L, so one line uses two faces: the replacement is made per
    // letter, not for the whole text.
    EXPECT_STRNE(glyphs[1].face->family_name, "WenQuanYi Micro Hei") << "ǚ comes from a face that draws it";
    EXPECT_STREQ(glyphs[0].face->family_name, "WenQuanYi Micro Hei") << "what the face draws stays its own";

    // Each of the letters WenQuanYi Micro Hei draws blank, alone; white space stays blank.
    for (const char32_t* text : {U"ǎ", U"ǐ", U"ǒ", U"ǔ", U"ǘ", U"ǚ", U"ǜ", U"ˊ", U"ˋ", U"℃", U"Ⅴ", U"∼"}) {
        // Drawn one at a time, so that no other letter's ink can hide a blank one.
        EXPECT_FALSE(inkOf(draw(text, game)).empty()) << utf8(text);
    }
    // These are the ideographic, the ordinary and the no-break space. A substitute box for one of
    // them would show up as ink.
    EXPECT_TRUE(inkOf(draw(U"\u3000 \u00A0", game)).empty());
}

TEST(TextDrawingTest, TheTallestLetterIsTheHeightOfTheInkDrawn)
{
    // Letters that stand on one line and reach as high: their ink is the tallest one's.
    for (const auto& [text, size] : {std::pair{U"订", 24}, std::pair{U"Hi", 30}, std::pair{U"ace", 16}}) {
        const Ink ink = inkOf(draw(text, style("Thonburi", size)));
        const hostkit::TextLines found = hostkit::describeText(text, style("Thonburi", size));
        EXPECT_EQ(found.lines, 1);
        // Ink in rows 5 to 24 is 20 high. One pixel of difference is allowed for rounding and soft
        // edges.
        EXPECT_NEAR(found.tallestLetter, ink.bottom - ink.top + 1, 1) << size;
    }
    // Symbols and punctuation are no letters: a "=" is short whatever its size.
    const TextStyle big = style("Thonburi", 30);
    EXPECT_EQ(hostkit::describeText(U"=", big).tallestLetter, 0);
    // The two fields count differently: "=" adds no letter height, yet it is one character on the
    // last line.
    EXPECT_EQ(hostkit::describeText(U"=", big).lastLineLetters, 1);
    // The dash, the equals sign and the full stop leave the result at the height of 订 alone.
    EXPECT_EQ(hostkit::describeText(U"—订=。", big).tallestLetter, hostkit::describeText(U"订", big).tallestLetter);
    EXPECT_EQ(hostkit::describeText(U"Hi", style("Thonburi", 0)).lines, 0) << "a refused size lays out nothing";
    EXPECT_EQ(hostkit::describeText(U"   ", style("Thonburi", 20)).lines, 0) << "white space holds no letter";
}

TEST(TextDrawingTest, AStrokeGrowsTheBitmapByItsRoundedUpSizeOnEverySideAndLiesUnderTheFill)
{
    TextStyle plain = style("Helvetica", 24);
    plain.fill = {255, 255, 255};
    TextStyle stroked = plain;
    stroked.strokeEnabled = true;
    stroked.strokeColor = {0, 0, 255};
    stroked.strokeSize = 1.5f;
    const TextBitmap without = draw(U"Hi", plain);
    const TextBitmap with = draw(U"Hi", stroked);

    // A stroke of 1.5 rounds up to 2 pixels, added on both sides: 2 + 2 = 4.
    EXPECT_EQ(with.width, without.width + 4);
    EXPECT_EQ(with.height, without.height + 4);
    int outline = 0;
    int fill = 0;
    for (size_t i = 0; i < with.rgba.size(); i += 4) {
        // Stroke and fill both have full blue, so red tells them apart: 0 is pure outline, 255
        // pure fill. Enough solid white pixels mean that the stroke does not cover the fill.
        const uint8_t* p = &with.rgba[i];
        outline += p[3] == 255 && p[0] == 0 && p[2] == 255;
        fill += p[3] == 255 && p[0] == 255 && p[2] == 255;
    }
    EXPECT_GT(outline, 20);
    EXPECT_GT(fill, 20);
    const Ink plainInk = inkOf(without);
    const Ink strokedInk = inkOf(with);
    // The stroked bitmap's content is shifted by its margin of 2, so subtracting 2 gives positions
    // in the plain bitmap. Without that, the outline's left edge could not be compared with the
    // letter's.
    EXPECT_LT(strokedInk.left - 2, plainInk.left) << "the outline reaches out to the left as well";
    EXPECT_GT(strokedInk.right - 2, plainInk.right);

    // Size and colour stay set, so only the switch decides whether the stroke is drawn and the
    // bitmap grows.
    stroked.strokeEnabled = false;
    EXPECT_EQ(draw(U"Hi", stroked).rgba, without.rgba) << "a stroke that is off draws nothing";
}

TEST(TextDrawingTest, TallerBoundsCutNothingAndShorterOnesCutTheText)
{
    TextStyle textStyle = style("Helvetica", 20);
    const hostkit::TextSize line = hostkit::measureText(U"one", textStyle);
    // Two lines of 24 would need 48 rows, but bounds of half a line leave 12, and both measuring
    // and drawing must report that.
    textStyle.boundsHeight = line.height / 2;
    EXPECT_EQ(hostkit::measureText(U"one\ntwo", textStyle).height, line.height / 2);
    EXPECT_EQ(draw(U"one\ntwo", textStyle).height, line.height / 2);

    // A glyph wider than the box, centred: cut at both edges.
    TextStyle narrow = style("Helvetica", 40);
    narrow.boundsWidth = 10;
    narrow.hAlign = hostkit::TextHAlign::Center;
    const TextBitmap cut = draw(U"W", narrow);
    EXPECT_EQ(cut.width, 10);
    const Ink ink = inkOf(cut);
    // Columns 0 and 9 are the outermost of the ten. Ink in both shows that the overhang of the
    // centred letter is shared between the sides.
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, 9);
}

TEST(TextDrawingTest, RefusedRequestsAreLoggedAndGiveNoBitmap)
{
    struct Case {
        TextStyle style;
        const char* logged;
    };
    TextStyle zero = style("Helvetica", 0);
    TextStyle huge = style("Helvetica", 12);
    // One pixel past the largest side allowed.
    huge.boundsWidth = hostkit::kMaxTextBitmapSide + 1;
    TextStyle hugeStroke = style("Helvetica", 12);
    // This height alone is within the limit. The stroke adds 1 pixel above and 1 below, which
    // takes the bitmap 2 past it, so the limit has to be applied to the size with the stroke
    // included.
    hugeStroke.boundsHeight = hostkit::kMaxTextBitmapSide;
    hugeStroke.strokeEnabled = true;
    hugeStroke.strokeSize = 1.0f;
    const Case cases[] = {
        {zero, "at size 0"},
        {huge, "refused a text bitmap"},
        {hugeStroke, "refused a text bitmap"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        TextBitmap bitmap;
        // Set beforehand so that the checks below can tell a bitmap that was reset from one that
        // was left untouched.
        bitmap.width = 3;
        EXPECT_FALSE(hostkit::drawText(U"Hello", c.style, bitmap)) << c.logged;
        EXPECT_TRUE(bitmap.rgba.empty());
        EXPECT_EQ(bitmap.width, 0);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
}

TEST(TextDrawingTest, TheBitmapSizeWithoutDrawingIsTheDrawnBitmapsSize)
{
    // Takes the style by value, so base stays as it is for the other rows. The change is a plain
    // function pointer, which a lambda converts to only if it captures nothing.
    const auto with = [](TextStyle textStyle, void (*change)(TextStyle&)) {
        change(textStyle);
        return textStyle;
    };
    const TextStyle base = style("Helvetica", 22);
    // The rows after the first each bring in something the size may depend on: spare room,
    // wrapping, cutting, a stroke, alignment or blank text. The stroke of 2.5 rounds up to 3,
    // which makes the bitmap 6 larger each way.
    const struct {
        const char* what;
        std::u32string text;
        TextStyle style;
    } cases[] = {
        {"a line", U"Coins 120", base},
        {"wider and taller bounds", U"Hi", with(base, [](TextStyle& s) { s.boundsWidth = 300; s.boundsHeight = 90; })},
        {"a wrap", U"one two three four five", with(base, [](TextStyle& s) { s.boundsWidth = 70; })},
        {"bounds that cut", U"one\ntwo\nthree", with(base, [](TextStyle& s) { s.boundsHeight = 15; })},
        {"a stroke", U"Hi", with(base, [](TextStyle& s) { s.strokeEnabled = true; s.strokeSize = 2.5f; })},
        {"centred Chinese", U"订单完成", with(base, [](TextStyle& s) { s.hAlign = hostkit::TextHAlign::Center; })},
        {"white space", U"   ", base},
    };
    for (const auto& c : cases) {
        const TextBitmap drawn = draw(c.text, c.style);
        const hostkit::TextSize size = hostkit::textBitmapSize(c.text, c.style);
        EXPECT_EQ(size.width, drawn.width) << c.what;
        EXPECT_EQ(size.height, drawn.height) << c.what;
    }

    TextStyle huge = base;
    huge.boundsWidth = hostkit::kMaxTextBitmapSide + 1;
    // A font size of zero and a side past the limit are refused for different reasons, and both
    // must be reported as 0 by 0, as the returned size has no other sign of failure.
    for (const TextStyle& refused : {style("Helvetica", 0), huge}) {
        testsupport::LogCapture log;
        const hostkit::TextSize size = hostkit::textBitmapSize(U"Hello", refused);
        EXPECT_EQ(size.width, 0) << "drawText refuses it too";
        EXPECT_EQ(size.height, 0);
    }
}

TEST(TextDrawingTest, WhiteSpaceAloneGivesATransparentBitmap)
{
    const TextBitmap bitmap = draw(U"   ", style("Helvetica", 20));
    // Blank text is a success, not a refusal: it still gives at least one column and the height of
    // a line.
    EXPECT_GE(bitmap.width, 1);
    EXPECT_GT(bitmap.height, 10);
    EXPECT_TRUE(inkOf(bitmap).empty());
}

} // namespace

namespace {

TEST(TextDrawingTest, LettersDrawnAgainAtAnySizeAndOrderMatchTheirFirstDrawing)
{
    // The rows share letters on purpose: "Hi 88" comes at two sizes, and "iH" repeats two of its
    // letters at the first size in the other order. A stored letter found under the wrong size or
    // character would change the pixels.
    const struct {
        const char32_t* text;
        int size;
    } cases[] = {{U"Hi 88", 24}, {U"Hi 88", 31}, {U"开始 Hi", 18}, {U"iH", 24}};
    std::vector<TextBitmap> first;
    for (const auto& c : cases) {
        first.push_back(draw(c.text, style("Helvetica", c.size)));
    }
    // Every letter at many sizes: more glyphs than are kept, so the store starts afresh.
    for (int size = 8; size < 100; ++size) {
        // 92 sizes of 26 letters ask for 2392 glyphs. The bitmaps are dropped, as only the effect
        // on the store matters here.
        draw(U"abcdefghijklmnopqrstuvwxyz", style("Helvetica", size));
    }
    // Walks the cases backwards, so the letters are fetched in another order than at first. The
    // test comes before the decrement, so the body sees 3 down to 0 and never a wrapped index.
    for (size_t i = std::size(cases); i-- > 0;) {
        const TextBitmap again = draw(cases[i].text, style("Helvetica", cases[i].size));
        EXPECT_EQ(again.width, first[i].width) << i;
        EXPECT_EQ(again.rgba, first[i].rgba) << i;
    }
    EXPECT_NE(first[0].width, first[1].width) << "each size has its own outlines";
    TextStyle stroked = style("Helvetica", 24);
    stroked.strokeEnabled = true;
    stroked.strokeSize = 2.0f;
    const TextBitmap outlined = draw(U"Hi", stroked);
    // If the first stroke had changed the kept outline, this second drawing would start from the
    // altered shape and differ.
    EXPECT_EQ(draw(U"Hi", stroked).rgba, outlined.rgba) << "the stroke works on a copy of the kept outline";
}

} // namespace
