/*
 * Checks the pixel format conversion against hand-worked bytes. A listed pair must report the
 * target format and hand back a new buffer; other pairs, and input holding less than one pixel,
 * must come back as the same pointer with the origin format. convert() runs the call and Converted
 * keeps its results, freeing the buffer only when it is a new one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/render/TexturePixelConversion.h"

namespace {

using engine::TexturePixelFormat;
using PF = engine::TexturePixelFormat;

// Copies the value in the host's own byte order, so expected 16-bit pixels can be written as plain
// numbers whichever way round the machine stores them.
std::vector<uint8_t> word(uint16_t value)
{
    std::vector<uint8_t> bytes(2);
    std::memcpy(bytes.data(), &value, 2);
    return bytes;
}

struct ConversionCase {
    const char* name;
    PF origin;
    std::vector<uint8_t> input;
    PF target;
    std::vector<uint8_t> expected;
};

// Owns what the conversion hands back when it made a new buffer.
struct Converted {
    PF format = PF::NONE;
    unsigned char* data = nullptr;
    ssize_t length = 0;
    // Kept so the destructor can tell a new buffer from the caller's own pixels, which belong to a
    // vector and must not go to free().
    const unsigned char* input = nullptr;
    ~Converted()
    {
        if (data != input) {
            std::free(data);
        }
    }
};

// The input must outlive the use of out, since out.data may point straight into it.
void convert(const std::vector<uint8_t>& input, PF origin, PF target, Converted& out)
{
    out.input = input.data();
    out.format = engine::convertTexturePixels(input.data(), static_cast<ssize_t>(input.size()), origin, target,
        &out.data, &out.length);
}

TEST(TexturePixelConversion, ConvertsEveryListedPair)
{
    const std::vector<uint8_t> rgba{0x12, 0x34, 0x56, 0x78};
    const std::vector<uint8_t> rgb{0x12, 0x34, 0x56};
    const std::vector<uint8_t> grey{0xAB};
    const std::vector<uint8_t> greyAlpha{0xAB, 0x90};
    // Packed targets keep the top bits of each channel, red highest. For RGB565, 0x12 >> 3 = 2,
    // 0x34 >> 2 = 13 and 0x56 >> 3 = 10, so 2 << 11 | 13 << 5 | 10 = 0x11AA. RGB5A1 keeps five
    // bits of green and sets its last bit from alpha 0x80 up: 0x78 gives 0x1194, 0x80 gives
    // 0x1195. Grey is a rounded weighted sum: 0.299 * 18 + 0.587 * 52 + 0.114 * 86 = 45.7, so 46.
    // Origins without alpha come out opaque.
    const ConversionCase cases[] = {
        {"RGBA8888->RGBA4444", PF::RGBA8888, rgba, PF::RGBA4444, word(0x1357)},
        {"RGBA8888->RGB888", PF::RGBA8888, rgba, PF::RGB888, {0x12, 0x34, 0x56}},
        {"RGBA8888->RGB565", PF::RGBA8888, rgba, PF::RGB565, word(0x11AA)},
        {"RGBA8888->A8", PF::RGBA8888, rgba, PF::A8, {0x78}},
        {"RGBA8888->I8", PF::RGBA8888, rgba, PF::I8, {46}},
        {"RGBA8888->AI88", PF::RGBA8888, rgba, PF::AI88, {46, 0x78}},
        {"RGBA8888->RGB5A1 low alpha", PF::RGBA8888, rgba, PF::RGB5A1, word(0x1194)},
        {"RGBA8888->RGB5A1 high alpha", PF::RGBA8888, {0x12, 0x34, 0x56, 0x80}, PF::RGB5A1, word(0x1195)},
        {"RGB888->RGBA8888", PF::RGB888, rgb, PF::RGBA8888, {0x12, 0x34, 0x56, 0xFF}},
        {"RGB888->RGB565", PF::RGB888, rgb, PF::RGB565, word(0x11AA)},
        {"RGB888->I8 white", PF::RGB888, {255, 255, 255}, PF::I8, {255}},
        {"RGB888->I8 green rounds", PF::RGB888, {0, 255, 0}, PF::I8, {150}},
        {"RGB888->AI88", PF::RGB888, rgb, PF::AI88, {46, 0xFF}},
        {"RGB888->RGBA4444", PF::RGB888, rgb, PF::RGBA4444, word(0x135F)},
        {"RGB888->RGB5A1", PF::RGB888, rgb, PF::RGB5A1, word(0x1195)},
        {"I8->RGBA8888", PF::I8, grey, PF::RGBA8888, {0xAB, 0xAB, 0xAB, 0xFF}},
        {"I8->RGB888", PF::I8, grey, PF::RGB888, {0xAB, 0xAB, 0xAB}},
        {"I8->RGB565", PF::I8, grey, PF::RGB565, word(0xAD55)},
        {"I8->AI88", PF::I8, grey, PF::AI88, {0xAB, 0xFF}},
        {"I8->RGBA4444", PF::I8, grey, PF::RGBA4444, word(0xAAAF)},
        {"I8->RGB5A1", PF::I8, grey, PF::RGB5A1, word(0xAD6B)},
        {"AI88->RGBA8888", PF::AI88, greyAlpha, PF::RGBA8888, {0xAB, 0xAB, 0xAB, 0x90}},
        {"AI88->RGB888", PF::AI88, greyAlpha, PF::RGB888, {0xAB, 0xAB, 0xAB}},
        {"AI88->RGB565", PF::AI88, greyAlpha, PF::RGB565, word(0xAD55)},
        {"AI88->A8", PF::AI88, greyAlpha, PF::A8, {0x90}},
        {"AI88->I8", PF::AI88, greyAlpha, PF::I8, {0xAB}},
        {"AI88->RGBA4444", PF::AI88, greyAlpha, PF::RGBA4444, word(0xAAA9)},
        {"AI88->RGB5A1 high alpha", PF::AI88, greyAlpha, PF::RGB5A1, word(0xAD6B)},
        {"AI88->RGB5A1 low alpha", PF::AI88, {0xAB, 0x7F}, PF::RGB5A1, word(0xAD6A)},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Converted out;
        convert(c.input, c.origin, c.target, out);
        EXPECT_EQ(out.format, c.target);
        ASSERT_NE(out.data, c.input.data());
        // Fatal on a mismatch, so the comparison below does not read a buffer of unexpected
        // length.
        ASSERT_EQ(out.length, static_cast<ssize_t>(c.expected.size()));
        EXPECT_EQ(std::vector<uint8_t>(out.data, out.data + out.length), c.expected);
    }
}

TEST(TexturePixelConversion, HandsBackPairsItDoesNotConvert)
{
    const std::vector<uint8_t> pixels{1, 2, 3, 4, 5, 6};
    const struct {
        PF origin;
        PF target;
    } unchanged[] = {
        {PF::RGBA8888, PF::RGBA8888},
        {PF::RGBA8888, PF::AUTO},
        {PF::RGB888, PF::A8}, // no alpha to take
        {PF::I8, PF::A8},
        {PF::RGB565, PF::RGBA8888}, // 16-bit origins are never converted
        {PF::RGBA4444, PF::RGBA8888},
        {PF::RGBA8888, PF::BGRA8888},
        {PF::RGBA8888, PF::PVRTC4},
        {PF::RGBA8888, PF::NONE},
    };
    for (const auto& pair : unchanged) {
        // Packs both formats into one number for the failure message: origin times 100, plus
        // target.
        SCOPED_TRACE(static_cast<int>(pair.origin) * 100 + static_cast<int>(pair.target));
        Converted out;
        convert(pixels, pair.origin, pair.target, out);
        EXPECT_EQ(out.format, pair.origin);
        EXPECT_EQ(out.data, pixels.data());
        EXPECT_EQ(out.length, static_cast<ssize_t>(pixels.size()));
        EXPECT_FALSE(engine::canConvertTexturePixels(pair.origin, pair.target));
    }
}

TEST(TexturePixelConversion, ConvertsEveryPixelInOrderAndIgnoresATrailingPartialPixel)
{
    // Three RGB888 pixels plus one stray byte.
    const std::vector<uint8_t> rgb{10, 20, 30, 40, 50, 60, 70, 80, 90, 99};
    // Ten bytes hold 10 / 3 = 3 whole pixels, so twelve bytes come out and the 99 is left behind.
    Converted out;
    convert(rgb, PF::RGB888, PF::RGBA8888, out);
    ASSERT_EQ(out.format, PF::RGBA8888);
    const std::vector<uint8_t> expected{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    EXPECT_EQ(std::vector<uint8_t>(out.data, out.data + out.length), expected);
}

TEST(TexturePixelConversion, EmptyOrNullInputIsHandedBack)
{
    unsigned char* out = nullptr;
    // Starts at -1 so that the 0 checked below must have been written by the call.
    ssize_t length = -1;
    EXPECT_EQ(engine::convertTexturePixels(nullptr, 0, PF::RGB888, PF::RGBA8888, &out, &length), PF::RGB888);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);

    const unsigned char partial[2] = {1, 2}; // less than one RGB888 pixel
    EXPECT_EQ(engine::convertTexturePixels(partial, 2, PF::RGB888, PF::RGBA8888, &out, &length), PF::RGB888);
    EXPECT_EQ(out, partial);
}

} // namespace
