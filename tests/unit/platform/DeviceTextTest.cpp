/*
 * Draws short strings through Device and checks the resulting pixel buffers, measured sizes and
 * log messages. The tests draw through drawText, which gathers the buffer and the three output
 * arguments in one Drawn. Pixels are read as four bytes with alpha last, in rows without padding.
 * Sizes are mostly compared with calculateStringSize or with another drawing, so the expectations
 * don't hard-code glyph metrics that differ between hosts.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Device.h"
#include "hostkit/DisplayInfo.h"
#include "hostkit/TextDrawing.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Device;
using engine::FontDefinition;

struct Drawn {
    engine::ByteBuffer pixels;
    // The size and the flag start at values a successful drawing does not leave, so a test can
    // tell whether the call wrote to them.
    int width = -1;
    int height = -1;
    bool premultiplied = false;
};

Drawn drawText(const char* text, const FontDefinition& definition, Device::TextAlign align)
{
    // The size and flag members are passed by reference and filled during the call; the returned
    // buffer is stored afterwards. The text goes through unchecked, so a null pointer reaches
    // Device as it is.
    Drawn drawn;
    drawn.pixels =
        Device::getTextureDataForText(text, definition, align, drawn.width, drawn.height, drawn.premultiplied);
    return drawn;
}

FontDefinition definition(const std::string& font, int size)
{
    // Colour, box and stroke keep FontDefinition's defaults until a test sets them on the returned
    // copy.
    FontDefinition result;
    result.fontName = font;
    result.fontSize = size;
    return result;
}

int alphaAt(const Drawn& drawn, int x, int y)
{
    // With width 10, pixel (2, 1) has its alpha at (1 * 10 + 2) * 4 + 3 = 51. There is no bounds
    // check: the buffer must not be null, and x and y must lie inside the drawing.
    return drawn.pixels.getBytes()[(static_cast<size_t>(y) * drawn.width + x) * 4 + 3];
}

// Top-left corner of the ink.
std::pair<int, int> inkCorner(const Drawn& drawn)
{
    // Starting at the width lets the first inked pixel lower it. A drawing without ink gives
    // {width, -1}.
    int left = drawn.width;
    int top = -1;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            if (alphaAt(drawn, x, y) > 0) {
                // The leftmost column may come from a lower row than the top one, so the corner is
                // that of the ink's bounding box and need not be inked itself.
                left = std::min(left, x);
                // Rows are scanned downwards, so the first one with ink is kept.
                top = top < 0 ? y : top;
            }
        }
    }
    return {left, top};
}

TEST(DeviceTextTest, TextBecomesPremultipliedPixelsOfTheReportedSize)
{
    FontDefinition font = definition("Thonburi", 20);
    // Pure red makes premultiplication visible: a half covered pixel holds red 128 at alpha 128,
    // where plain colour would hold 255.
    font.fontFillColor = engine::Color3B(255, 0, 0);
    const Drawn drawn = drawText("Hello", font, Device::TextAlign::CENTER);
    const engine::Size measured = Device::calculateStringSize("Hello", font);

    // Fatal, because the loop below reads the bytes.
    ASSERT_FALSE(drawn.pixels.isNull());
    EXPECT_TRUE(drawn.premultiplied);
    EXPECT_EQ(drawn.width, static_cast<int>(measured.width));
    EXPECT_EQ(drawn.height, static_cast<int>(measured.height));
    EXPECT_EQ(drawn.pixels.getSize(), static_cast<int64_t>(drawn.width) * drawn.height * 4);
    int red = 0;
    for (int64_t i = 0; i < drawn.pixels.getSize(); i += 4) {
        const unsigned char* p = drawn.pixels.getBytes() + i;
        EXPECT_EQ(p[0], p[3]) << "red scaled by the coverage";
        EXPECT_EQ(p[1], 0);
        // Adds one for a fully covered pixel. The count is needed because a wholly transparent
        // buffer would pass the two checks above, with 0 equal to 0.
        red += p[3] == 255;
    }
    EXPECT_GT(red, 30);
}

// The measured text in a 40 pixels wider and 30 taller box: each code puts it at its place.
TEST(DeviceTextTest, TheAlignmentCodePlacesTheTextInTheBox)
{
    FontDefinition font = definition("Helvetica", 20);
    // Drawn before the box is set, so its size is that of the text alone.
    const Drawn alone = drawText("Hi", font, Device::TextAlign::TOP_LEFT);
    // Ink need not start at pixel (0, 0). Subtracting this offset later leaves just the shift
    // caused by the alignment.
    const std::pair<int, int> origin = inkCorner(alone);
    font.dimensions = engine::Size(static_cast<float>(alone.width + 40), static_cast<float>(alone.height + 30));
    struct Case {
        Device::TextAlign align;
        int dx;
        int dy;
    };
    // The spare room is 40 by 30 pixels. The near edge gets none of it, the middle half (20 or 15)
    // and the far edge the whole (40 or 30). Both numbers are even, so centring needs no rounding.
    const Case cases[] = {
        {Device::TextAlign::TOP_LEFT, 0, 0},
        {Device::TextAlign::TOP, 20, 0},
        {Device::TextAlign::TOP_RIGHT, 40, 0},
        {Device::TextAlign::LEFT, 0, 15},
        {Device::TextAlign::CENTER, 20, 15},
        {Device::TextAlign::RIGHT, 40, 15},
        {Device::TextAlign::BOTTOM_LEFT, 0, 30},
        {Device::TextAlign::BOTTOM, 20, 30},
        {Device::TextAlign::BOTTOM_RIGHT, 40, 30},
    };
    for (const Case& c : cases) {
        const Drawn boxed = drawText("Hi", font, c.align);
        EXPECT_EQ(boxed.width, alone.width + 40);
        EXPECT_EQ(boxed.height, alone.height + 30);
        const std::pair<int, int> corner = inkCorner(boxed);
        // The alignment code is printed in hexadecimal to tell which case failed.
        EXPECT_EQ(corner.first - origin.first, c.dx) << std::hex << static_cast<int>(c.align);
        EXPECT_EQ(corner.second - origin.second, c.dy) << std::hex << static_cast<int>(c.align);
    }
}

TEST(DeviceTextTest, AFontFilePathNamesTheFontByItsBaseName)
{
    const Drawn byPath =
        drawText("iiiWWW", definition("fonts/WenQuanYi Micro Hei Mono.ttf", 20), Device::TextAlign::LEFT);
    // Narrow and wide letters together tell a fixed-width font from a proportional one by the
    // total width.
    const Drawn byName = drawText("iiiWWW", definition("WenQuanYi Micro Hei Mono", 20), Device::TextAlign::LEFT);
    const Drawn other = drawText("iiiWWW", definition("WenQuanYi Micro Hei", 20), Device::TextAlign::LEFT);
    EXPECT_EQ(byPath.width, byName.width);
    // Without this check, the widths above could agree merely because the names all led to the
    // same font.
    EXPECT_NE(byPath.width, other.width);
}

TEST(DeviceTextTest, DimensionsWrapAndAStrokeAddsItsRoundedUpSizeOnEverySide)
{
    FontDefinition font = definition("微软雅黑", 24);
    const engine::Size glyph = Device::calculateStringSize("订", font);
    // Room for two and a half glyphs puts two on a line, so the four glyphs take two lines. With a
    // glyph 24 wide the box is 60: two need 48, three would need 72. The zero height leaves the
    // height to the text.
    font.dimensions = engine::Size(glyph.width * 2.5f, 0.0f);
    const Drawn wrapped = drawText("订单完成", font, Device::TextAlign::CENTER);
    EXPECT_EQ(wrapped.width, static_cast<int>(glyph.width * 2.5f));
    EXPECT_EQ(wrapped.height, static_cast<int>(glyph.height) * 2);

    // A stroke of 1.5 is rounded up to 2 pixels and added on both sides, so width and height grow
    // by 4. The text must still wrap as before for the heights to match.
    font.stroke.strokeEnabled = true;
    font.stroke.strokeSize = 1.5f;
    const Drawn stroked = drawText("订单完成", font, Device::TextAlign::CENTER);
    EXPECT_EQ(stroked.width, wrapped.width + 4);
    EXPECT_EQ(stroked.height, wrapped.height + 4);
}

TEST(DeviceTextTest, NullEmptyAndMalformedTextGiveAnEmptyBuffer)
{
    testsupport::LogCapture log;
    const FontDefinition font = definition("Helvetica", 20);
    // 0xC3 opens a two-byte UTF-8 sequence, but '(' cannot continue it. The log message counts
    // from zero and leaves out the terminator, hence byte 2 of 4.
    const char malformed[] = {'o', 'k', static_cast<char>(0xC3), '(', '\0'};
    // The cast gives the list one element type; a bare nullptr would not deduce to const char*.
    for (const char* text : {static_cast<const char*>(nullptr), "", malformed}) {
        const Drawn drawn = drawText(text, font, Device::TextAlign::CENTER);
        EXPECT_TRUE(drawn.pixels.isNull());
        EXPECT_EQ(drawn.width, -1) << "outputs untouched";
        EXPECT_FALSE(drawn.premultiplied);
    }
    EXPECT_TRUE(log.contains("not well-formed UTF-8 (byte 2 of 4)"));
    // Measuring refuses the same text by reporting a zero size instead of a partial one for "ok".
    const engine::Size measured = Device::calculateStringSize(malformed, font);
    EXPECT_EQ(measured.width, 0.0f);
    EXPECT_EQ(measured.height, 0.0f);
}

TEST(DeviceTextTest, TextThatCannotBeDrawnIsLoggedWithItsFont)
{
    testsupport::LogCapture log;
    // The negative size makes the drawing fail although text and font name are usable, so the
    // message has to name the text, font and size.
    const Drawn drawn = drawText("Hello", definition("Helvetica", -3), Device::TextAlign::CENTER);
    EXPECT_TRUE(drawn.pixels.isNull());
    EXPECT_TRUE(log.contains("cannot draw the text \"Hello\" in font \"Helvetica\" at size -3"));
}

TEST(DeviceTextTest, WithoutADisplayTheDpiIsTheDefault)
{
    // Compared with the host constant, so a changed default needs no edit here.
    EXPECT_EQ(Device::getDPI(), hostkit::kDefaultDpi);
}

} // namespace
