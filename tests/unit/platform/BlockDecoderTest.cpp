/*
 * Decodes small hand-built S3TC, ATITC and ETC1 blocks and compares the pixels with values worked
 * out by hand. The S3TC and ATITC builders give all sixteen pixels the same index, so whichever
 * pixel a helper picks shows one entry of the decoder's table. Further tests use mixed indices to
 * check pixel order, and whole images to check block counts, clipping and untouched bytes. The
 * expected integers depend on the decoders' truncation, so a change in rounding shows up here.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/platform/ATITCDecoder.h"
#include "engine/platform/ETC1Decoder.h"
#include "engine/platform/S3TCDecoder.h"

namespace {

using Block = std::array<uint8_t, 8>;
using Rgba = std::array<uint8_t, 4>;

// Copies the word in memory order, so on a little-endian machine the lowest byte comes first as
// red and the top byte last as alpha. That agrees with the tests that read alpha as pixel >> 24.
Rgba bytesOf(uint32_t word)
{
    Rgba out;
    std::memcpy(out.data(), &word, 4);
    return out;
}

// A colour block with colours c0, c1 and every pixel at the same index.
Block colourBlock(uint16_t c0, uint16_t c1, int index)
{
    // Sixteen 2-bit indices fill the 32 bits exactly; index 2, for example, gives 0xAAAAAAAA.
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        indices |= static_cast<uint32_t>(index) << (2 * i);
    }
    // All fields are stored low byte first: 0xF800 becomes 0x00, 0xF8.
    return Block{static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
        static_cast<uint8_t>(c1 >> 8), static_cast<uint8_t>(indices), static_cast<uint8_t>(indices >> 8),
        static_cast<uint8_t>(indices >> 16), static_cast<uint8_t>(indices >> 24)};
}

// An interpolated alpha block with every pixel at the same 3-bit index.
Block interpolatedAlphaBlock(uint8_t a0, uint8_t a1, int index)
{
    // Sixteen 3-bit indices take 48 bits, hence the 64-bit type and the six bytes written below.
    // Index 2 gives the bytes 0x92, 0x24, 0x49, twice over.
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        bits |= static_cast<uint64_t>(index) << (3 * i);
    }
    Block block{a0, a1};
    for (int i = 0; i < 6; ++i) {
        block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return block;
}

// Pixel 5 stands for the whole block, as colourBlock gives every pixel the same index.
Rgba s3tcPixel(const Block& colour, engine::S3TCDecodeFlag flag)
{
    uint32_t pixels[16];
    engine::decodeS3TCBlock(colour.data(), pixels, flag);
    return bytesOf(pixels[5]);
}

TEST(S3TCDecoderTest, ColourTableEntries)
{
    struct Case {
        uint16_t c0, c1;
        int index;
        engine::S3TCDecodeFlag flag;
        Rgba expected;
    };
    const engine::S3TCDecodeFlag DXT1 = engine::S3TCDecodeFlag::DXT1;
    const engine::S3TCDecodeFlag DXT5 = engine::S3TCDecodeFlag::DXT5;
    // Worked values: 0x0400 has green 32, which becomes 128 plus the fill 32 >> 4 = 2, so 130. A
    // third of 248 is 248 * 21 / 64 = 81 and two thirds are 248 * 42 / 64 = 162, both cut down.
    // The weights add up to 63/64, so blending two equal blues of 248 gives 244 in the last row.
    // The midpoint of 0 and 248 is 124.
    const Case cases[] = {
        // Red 31 expands to 248 without low-bit fill; green 63 to 255 with it.
        {0xF800, 0x0000, 0, DXT1, {248, 0, 0, 255}},
        {0x07E0, 0x0000, 0, DXT1, {0, 255, 0, 255}},
        {0x0400, 0x0000, 0, DXT1, {0, 130, 0, 255}},
        // Four-colour mode: thirds through 21/64.
        {0xF800, 0x0000, 2, DXT1, {162, 0, 0, 255}},
        {0xF800, 0x0000, 3, DXT1, {81, 0, 0, 255}},
        // c0 <= c1: three colours and transparent black.
        {0x001F, 0x001F, 3, DXT1, {0, 0, 0, 0}},
        {0x0000, 0xF800, 2, DXT1, {124, 0, 0, 255}},
        // DXT5 always uses four colours and leaves alpha to the alpha block.
        {0x0000, 0xF800, 2, DXT5, {81, 0, 0, 0}},
        {0x001F, 0x001F, 3, DXT5, {0, 0, 244, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s3tcPixel(colourBlock(c.c0, c.c1, c.index), c.flag), c.expected)
            << std::hex << c.c0 << " " << c.c1 << " index " << c.index;
    }
}

TEST(S3TCDecoderTest, InterpolatedAlphaModes)
{
    struct Case {
        uint8_t a0, a1;
        int index;
        uint8_t expected;
    };
    // The order of the two end values selects the table: a0 <= a1 gives the six-value form with
    // fixed 0 and 255, and a0 > a1 gives eight interpolated values. Divisions cut down: 6 * 255 /
    // 7 is 218.57 and becomes 218, and 255 / 7 becomes 36.
    const Case cases[] = {
        {200, 200, 0, 200},
        {200, 200, 6, 0},
        {200, 200, 7, 255}, // six values, then 0 and 255
        {100, 200, 2, 120}, // (4*100 + 200) / 5
        {255, 0, 2, 218},   // (6*255) / 7
        {255, 0, 7, 36},    // (a0 + 6*a1) / 7, not entry 5
        {255, 0, 1, 0},
    };
    for (const Case& c : cases) {
        uint32_t pixels[16] = {};
        engine::decodeInterpolatedAlphaBlock(interpolatedAlphaBlock(c.a0, c.a1, c.index).data(), pixels);
        // Pixel 9 takes bits 27 to 29, in the second three-byte half of the index data, while
        // pixel 0 takes the first three bits, so both halves are covered.
        EXPECT_EQ(pixels[9] >> 24, c.expected) << int(c.a0) << " " << int(c.a1) << " index " << c.index;
        EXPECT_EQ(pixels[0] >> 24, c.expected);
    }
}

TEST(S3TCDecoderTest, ExplicitAlphaIsNibbleTimesSeventeen)
{
    // The low nibble of each byte belongs to the earlier pixel, so 0x10 gives pixel 0 the value 0
    // and pixel 1 the value 1. The bytes are chosen so that each nibble equals its pixel number.
    const Block alpha = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    uint32_t pixels[16];
    for (uint32_t& p : pixels) {
        // The pixels start with a colour and zero alpha, because the alpha decoder must fill in
        // the top byte and leave the other three as they are.
        p = 0x00ABCDEF;
    }
    engine::decodeExplicitAlphaBlock(alpha.data(), pixels);
    for (int i = 0; i < 16; ++i) {
        // Multiplying by 17 spreads 0 to 15 over the full range: 1 becomes 17 and 15 becomes 255.
        EXPECT_EQ(pixels[i], (static_cast<uint32_t>(i * 17) << 24) | 0x00ABCDEF) << i;
    }
}

TEST(S3TCDecoderTest, PixelIndicesFollowRowOrder)
{
    // Pixel (x, y) uses bits 2 * (4y + x): give pixel 1 index 1 and pixel 4 index 2.
    Block block = colourBlock(0xF800, 0x001F, 0);
    // Byte 4 holds pixels 0 to 3, two bits each from the low end, so 0x04 sets pixel 1 to index 1.
    block[4] = 0x04; // pixel 1 -> index 1
    // Byte 5 starts with pixel 4 in its lowest two bits, so 0x02 sets it to index 2.
    block[5] = 0x02; // pixel 4 -> index 2
    uint32_t pixels[16];
    engine::decodeS3TCBlock(block.data(), pixels, engine::S3TCDecodeFlag::DXT1);
    EXPECT_EQ(bytesOf(pixels[0]), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(bytesOf(pixels[1]), (Rgba{0, 0, 248, 255}));
    // 0xF800 is greater than 0x001F, so four-colour mode applies, and index 2 is two thirds red
    // (162) and one third blue (81).
    EXPECT_EQ(bytesOf(pixels[4]), (Rgba{162, 0, 81, 255}));
}

TEST(S3TCDecoderTest, OnlyWholeBlocksAreWritten)
{
    // 6 x 8 DXT1: one column of two blocks; the second row of blocks starts at row 4.
    std::vector<uint8_t> blocks;
    // The upper block is red and the lower one green, so a wrong row offset would show as the
    // wrong colour.
    for (uint16_t colour : {uint16_t{0xF800}, uint16_t{0x07E0}}) {
        const Block b = colourBlock(colour, 0, 0);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    // A width of 6 holds one whole block and a height of 8 holds two, at 8 bytes each: 1 * 2 * 8 =
    // 16.
    ASSERT_EQ(engine::s3tcEncodedSize(6, 8, engine::S3TCDecodeFlag::DXT1), 16);
    std::vector<uint32_t> out(6 * 8, 0);
    engine::decodeS3TC(blocks.data(), out.data(), 6, 8, engine::S3TCDecodeFlag::DXT1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Columns 4 and 5 belong to no whole block and keep the zeros the buffer was filled
            // with, alpha included.
            const Rgba expected = x >= 4 ? Rgba{0, 0, 0, 0} : (y < 4 ? Rgba{248, 0, 0, 255} : Rgba{0, 255, 0, 255});
            EXPECT_EQ(bytesOf(out[y * 6 + x]), expected) << x << "," << y;
        }
    }
}

TEST(S3TCDecoderTest, LevelsBelowFourPixelsStayZero)
{
    const Block b = colourBlock(0xFFFF, 0, 0);
    for (int size : {1, 2, 3}) {
        // No whole block fits into 1, 2 or 3 pixels, so the encoded size is 0.
        EXPECT_EQ(engine::s3tcEncodedSize(size, size, engine::S3TCDecodeFlag::DXT5), 0);
        std::vector<uint32_t> out(size * size, 0);
        engine::decodeS3TC(b.data(), out.data(), size, size, engine::S3TCDecodeFlag::DXT5);
        // Both decoders run on the same zeroed buffer, so the check below covers them together.
        engine::decodeATITC(b.data(), out.data(), size, size, engine::ATITCDecodeFlag::ATC_RGB);
        for (uint32_t p : out) {
            EXPECT_EQ(p, 0u);
        }
    }
}

Rgba atcPixel(uint16_t c0, uint16_t c1, int index, engine::ATITCDecodeFlag flag)
{
    uint32_t pixels[16];
    engine::decodeATITCBlock(colourBlock(c0, c1, index).data(), pixels, flag);
    return bytesOf(pixels[10]);
}

TEST(ATITCDecoderTest, ColourTableEntries)
{
    const engine::ATITCDecodeFlag RGB = engine::ATITCDecodeFlag::ATC_RGB;
    const engine::ATITCDecodeFlag ALPHA = engine::ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
    struct Case {
        uint16_t c0, c1;
        int index;
        engine::ATITCDecodeFlag flag;
        Rgba expected;
    };
    // Worked values: 0x03E0 sets five of the six green bits, 62, which expands to 248 + 3 = 251.
    // Bit 4 is shared, so 0x001F also gives green 1, which becomes 4. Bit 15 of the first colour
    // is the mode. In the 0xFC00, 0x8000 row the second red is 16, expanded to 128, and 248 - 128
    // / 4 = 216.
    const Case cases[] = {
        // First colour: red 14-10, green 9-4 (six bits), blue 4-0; second colour RGB565.
        {0x7C00, 0x0000, 0, RGB, {248, 0, 0, 255}},
        {0x03E0, 0x0000, 0, RGB, {0, 251, 0, 255}},
        {0x001F, 0x0000, 0, RGB, {0, 4, 248, 255}},
        {0x0000, 0xF800, 3, RGB, {248, 0, 0, 255}},
        {0x0000, 0x001F, 3, RGB, {0, 0, 248, 255}},
        // Mode clear: c0, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1, c1.
        {0x7C00, 0x0000, 1, RGB, {162, 0, 0, 255}},
        {0x7C00, 0x0000, 2, RGB, {81, 0, 0, 255}},
        // Mode set: transparent black, c0 - c1 / 4, c0, c1.
        {0xFC00, 0x0000, 0, RGB, {0, 0, 0, 0}},
        {0xFC00, 0x0000, 2, RGB, {248, 0, 0, 255}},
        {0xFC00, 0x8000, 1, RGB, {216, 0, 0, 255}},
        {0xFC00, 0x0000, 3, ALPHA, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(atcPixel(c.c0, c.c1, c.index, c.flag), c.expected)
            << std::hex << c.c0 << " " << c.c1 << " index " << c.index;
    }
}

TEST(ATITCDecoderTest, AlphaKindsUseTheS3TCAlphaBlocks)
{
    std::vector<uint8_t> block;
    const Block alpha = interpolatedAlphaBlock(255, 0, 2);
    const Block colour = colourBlock(0x7C00, 0, 0);
    // The alpha block comes before the colour block, 16 bytes for each 4 x 4 block.
    block.insert(block.end(), alpha.begin(), alpha.end());
    block.insert(block.end(), colour.begin(), colour.end());
    std::vector<uint32_t> out(16, 0);
    engine::decodeATITC(block.data(), out.data(), 4, 4, engine::ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    // Index 2 between 255 and 0 gives 218, the same value as in the S3TC alpha test.
    EXPECT_EQ(bytesOf(out[15]), (Rgba{248, 0, 0, 218}));
    // The same alpha bytes read as nibbles: 0xFF holds pixels 0 and 1, 0x00 pixels 2 and 3.
    engine::decodeATITC(block.data(), out.data(), 4, 4, engine::ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    // Read as nibbles, the end value 255 turns into alpha 15 * 17 = 255 for pixels 0 and 1, and
    // the end value 0 into alpha 0 for pixels 2 and 3.
    EXPECT_EQ(bytesOf(out[1]), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(bytesOf(out[2]), (Rgba{248, 0, 0, 0}));
}

// Individual mode: bases 8 and 2 per channel (136 and 34), tables 0 and 7. The
// pixels at x >= 2 have index 3 (msb and lsb set), the others index 0.
Block individualBlock(bool flip)
{
    // Each 0x82 packs both bases of a channel: 8 * 17 = 136 and 2 * 17 = 34. Byte 3 holds the two
    // table numbers, a clear differential bit and the flip bit. The last four bytes are the high
    // index bits and then the low ones. They run down the columns, so the 0xFF bytes cover the
    // columns x = 2 and 3.
    return Block{0x82, 0x82, 0x82, static_cast<uint8_t>((0 << 5) | (7 << 2) | (flip ? 1 : 0)), 0xFF, 0x00, 0xFF, 0x00};
}

using Rgb = std::array<uint8_t, 3>;

// The decoded block is in row order with three bytes per pixel, 4 * 4 * 3 = 48 bytes, although the
// indices in the block run by column.
Rgb etcPixel(const uint8_t* block, int x, int y)
{
    uint8_t out[48];
    engine::decodeETC1Block(block, out);
    return Rgb{out[3 * (4 * y + x)], out[3 * (4 * y + x) + 1], out[3 * (4 * y + x) + 2]};
}

TEST(ETC1DecoderTest, IndividualModeWithAndWithoutFlip)
{
    // Without flip the two halves lie side by side, so the change of base falls on the same column
    // as the change of index.
    const Block side = individualBlock(false);
    EXPECT_EQ(etcPixel(side.data(), 0, 0), (Rgb{138, 138, 138})); // 136 + 2
    EXPECT_EQ(etcPixel(side.data(), 1, 3), (Rgb{138, 138, 138}));
    EXPECT_EQ(etcPixel(side.data(), 2, 0), (Rgb{0, 0, 0})); // 34 - 183, clamped
    EXPECT_EQ(etcPixel(side.data(), 3, 3), (Rgb{0, 0, 0}));

    // With flip the halves lie one above the other, so base and index now vary independently and
    // the four pixels below show all four combinations.
    const Block stacked = individualBlock(true);
    EXPECT_EQ(etcPixel(stacked.data(), 0, 1), (Rgb{138, 138, 138}));
    EXPECT_EQ(etcPixel(stacked.data(), 3, 1), (Rgb{128, 128, 128})); // 136 - 8
    EXPECT_EQ(etcPixel(stacked.data(), 0, 2), (Rgb{81, 81, 81}));    // 34 + 47
    EXPECT_EQ(etcPixel(stacked.data(), 3, 3), (Rgb{0, 0, 0}));
}

TEST(ETC1DecoderTest, DifferentialModeAddsASignedDelta)
{
    // Base 16 (132) with delta -1 (15 -> 123), table 0, every index 0 (+2).
    const Block block = {0x87, 0x87, 0x87, 0x02, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(etcPixel(block.data(), 0, 0), (Rgb{134, 134, 134}));
    EXPECT_EQ(etcPixel(block.data(), 3, 0), (Rgb{125, 125, 125}));
    // Base 31 with delta 0 expands to 255, and table 7 adds 47 at index 0, so the sum of 302 must
    // stop at 255 and not wrap to 46.
    const Block bright = {0xF8, 0xF8, 0xF8, static_cast<uint8_t>((7 << 5) | 0x02), 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(etcPixel(bright.data(), 0, 0), (Rgb{255, 255, 255})); // 255 + 47, clamped
}

TEST(ETC1DecoderTest, ImageIsClippedToItsSize)
{
    // 5 x 5 pixels read 2 x 2 blocks; each row has 3 guard bytes after its 15 bytes.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i) {
        const Block b = individualBlock(false);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    // Unlike S3TC above, sizes round up here: 5 pixels need two blocks each way, 2 * 2 * 8 = 32
    // bytes.
    ASSERT_EQ(engine::etc1EncodedSize(5, 5), 32);
    const int stride = 18;
    // The buffer has one row more than the image. With the 3 spare bytes in each row, it shows any
    // write past the right or bottom edge as a lost 0xCD.
    std::vector<uint8_t> out(stride * 6, 0xCD);
    ASSERT_EQ(engine::decodeETC1Image(blocks.data(), out.data(), 5, 5, 3, stride), 0);
    for (int y = 0; y < 6; ++y) {
        // The sixth x position is the guard area at bytes 15 to 17 of a row, and the sixth y is
        // the extra row.
        for (int x = 0; x < 6; ++x) {
            const uint8_t* p = out.data() + y * stride + x * 3;
            // The pattern repeats for each block, so x = 4 starts a new block and is 138 again.
            const uint8_t expected = (x >= 5 || y >= 5) ? 0xCD : ((x % 4) < 2 ? 138 : 0);
            EXPECT_EQ(p[0], expected) << x << "," << y;
        }
    }
}

TEST(ETC1DecoderTest, SixteenBitOutputAndBadPixelSize)
{
    const Block b = individualBlock(false);
    // Two bytes per pixel, so the row stride passed below is 4 * 2 = 8.
    std::vector<uint8_t> out(4 * 4 * 2, 0);
    ASSERT_EQ(engine::decodeETC1Image(b.data(), out.data(), 4, 4, 2, 8), 0);
    // (138, 138, 138) as RGB565: 17 << 11 | 34 << 5 | 17 = 0x8C51, little-endian.
    EXPECT_EQ(out[0], 0x51);
    EXPECT_EQ(out[1], 0x8C);
    // Byte 4 is the low byte of pixel 2, which is black in this block.
    EXPECT_EQ(out[4], 0x00);
    // A pixel size of 4 is refused with -1, where the 2 and 3 byte forms return 0.
    EXPECT_EQ(engine::decodeETC1Image(b.data(), out.data(), 4, 4, 4, 16), -1);
}

TEST(ETC1DecoderTest, PKMHeaderValidity)
{
    struct Case {
        const char* magic;
        int format, paddedWidth, paddedHeight, width, height;
        bool valid;
    };
    // The padded size must be at least the image size and less than four pixels above it: 8 for 5
    // is accepted with 3 pixels of padding, while 12 for 8 is refused.
    const Case cases[] = {
        {"PKM 10", 0, 8, 8, 5, 8, true},
        {"PKM 10", 0, 4, 4, 1, 1, true},
        {"PKM 20", 0, 8, 8, 8, 8, false},
        {"PKM 10", 1, 8, 8, 8, 8, false},
        {"PKM 10", 0, 4, 8, 5, 8, false},  // padded narrower than the image
        {"PKM 10", 0, 12, 8, 8, 8, false}, // four or more pixels of padding
        {"PKM 10", 0, 8, 12, 8, 8, false},
    };
    for (const Case& c : cases) {
        uint8_t header[16];
        std::memcpy(header, c.magic, 6);
        // The fields follow the six magic bytes in this order, each two bytes with the high byte
        // first, and fill the 16-byte header exactly.
        const int fields[] = {c.format, c.paddedWidth, c.paddedHeight, c.width, c.height};
        for (int i = 0; i < 5; ++i) {
            header[6 + 2 * i] = static_cast<uint8_t>(fields[i] >> 8);
            header[7 + 2 * i] = static_cast<uint8_t>(fields[i]);
        }
        EXPECT_EQ(engine::isValidPKMHeader(header), c.valid)
            << c.magic << " " << c.paddedWidth << "x" << c.paddedHeight;
        if (c.valid) {
            // The getters return the image size and not the padded one: 5 and not 8 for the first
            // row.
            EXPECT_EQ(engine::getPKMWidth(header), c.width);
            EXPECT_EQ(engine::getPKMHeight(header), c.height);
        }
    }
}

} // namespace
