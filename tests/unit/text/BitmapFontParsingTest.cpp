/*
 * Feeds font descriptions to the parser as text and as binary blocks, and checks the glyphs, atlas
 * path and kerning it reads, or its refusal. The binary files are put together in memory: put16
 * and put32 write numbers, charRecord and kerningRecord build records from them, and block adds a
 * type and a size in front. Both forms go through parse(), and malformed input must give nullptr
 * along with a log line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/text/BMFontConfiguration.h"
#include "tests/unit/text/TextLogCapture.h"

namespace {

using engine::BMFontConfiguration;

class BitmapFontParsingTest : public ::testing::Test {
protected:
    // Tests never release what parse() returns; clearing the pool drops those fonts, so no pointer
    // to one may be used after its test.
    void TearDown() override { engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear(); }

    static BMFontConfiguration* parse(const std::string& bytes)
    {
        // The description's path matters: page file names are resolved against its folder, so
        // digits.png becomes fonts/digits.png.
        return BMFontConfiguration::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
            "fonts/digits.fnt");
    }
};

// Little-endian block writers for the binary form.
void put16(std::string& out, uint16_t value)
{
    // Low byte first: 0x1234 is written as 34 12.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// Low half first, so 65601, which is 0x00010041, becomes the bytes 41 00 01 00.
void put32(std::string& out, uint32_t value)
{
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
    put16(out, static_cast<uint16_t>(value >> 16));
}

// The size counts the data only, so a 20-byte record makes a block of 25 bytes with its five-byte
// header.
std::string block(uint8_t type, const std::string& data)
{
    std::string out(1, static_cast<char>(type));
    put32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

// Builds 20 bytes: 4 for the id, 14 for seven 16-bit values and 2 zero bytes. The casts to
// unsigned keep the bit pattern of negative offsets, so -2 is stored as FE FF.
std::string charRecord(uint32_t id, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t xo, int16_t yo, int16_t adv)
{
    std::string out;
    put32(out, id);
    for (uint16_t value :
        {x, y, w, h, static_cast<uint16_t>(xo), static_cast<uint16_t>(yo), static_cast<uint16_t>(adv)}) {
        put16(out, value);
    }
    return out + std::string(2, '\0');
}

std::string kerningRecord(uint32_t first, uint32_t second, int16_t amount)
{
    std::string out;
    put32(out, first);
    put32(out, second);
    put16(out, static_cast<uint16_t>(amount));
    return out;
}

// The third id, 65601, does not fit in 16 bits; a reader that cut it down would return 65 instead.
const char* const kTextFont =
    "info face=\"Digits\" size=32 bold=0 italic=0\r\n"
    "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1\r\n"
    "page id=0 file=\"digits.png\"\r\n"
    "chars count=3\r\n"
    "char id=48 x=10 y=20 width=8 height=12 xoffset=1 yoffset=-2 xadvance=9 page=0 chnl=15\r\n"
    "char id=49 x=20 y=20 width=6 height=12 xoffset=0 yoffset=2 xadvance=7 page=0 chnl=15\r\n"
    "char id=65601 x=30 y=20 width=6 height=12 xoffset=0 yoffset=2 xadvance=7 page=0 chnl=15\r\n"
    "kernings count=2\r\n"
    "kerning first=48 second=49 amount=-2\r\n"
    "kerning first=49 second=48 amount=1\r\n";

TEST_F(BitmapFontParsingTest, TextFormWithWindowsLineEnds)
{
    BMFontConfiguration* font = parse(kTextFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getCommonHeight(), 32);
    EXPECT_EQ(font->getAtlasName(), "fonts/digits.png") << "next to the description";
    ASSERT_EQ(font->getCharacters().size(), 3u) << "the count line is no character";
    const engine::BMFontGlyph& zero = font->getCharacters()[0];
    EXPECT_EQ(zero.id, 48u);
    EXPECT_EQ(zero.x, 10.0f);
    EXPECT_EQ(zero.y, 20.0f);
    EXPECT_EQ(zero.width, 8.0f);
    EXPECT_EQ(zero.height, 12.0f);
    EXPECT_EQ(zero.xOffset, 1);
    EXPECT_EQ(zero.yOffset, -2);
    EXPECT_EQ(zero.xAdvance, 9);
    EXPECT_EQ(font->getCharacters()[2].id, 65601u);
    EXPECT_EQ(font->getCharacterSet().size(), 3u);
    EXPECT_EQ(font->getKerningAmount(BMFontConfiguration::kerningKey('0', '1')), -2);
    EXPECT_EQ(font->getKerningAmount(BMFontConfiguration::kerningKey('1', '0')), 1);
    EXPECT_EQ(font->getKerningAmount(BMFontConfiguration::kerningKey('0', '0')), 0);
}

TEST_F(BitmapFontParsingTest, LastPageWinsAndLineHeightZeroStillParses)
{
    // Both page lines are accepted and the later file name replaces the earlier one, with its
    // subfolder kept. A line height of zero passes, while a negative one is refused.
    BMFontConfiguration* font =
        parse("common lineHeight=0\npage id=0 file=\"a.png\"\npage id=1 file=\"sub/b.png\"\nchar id=32 x=0 y=0 width=0 "
              "height=0 xoffset=0 yoffset=0 xadvance=4\n");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getAtlasName(), "fonts/sub/b.png");
    EXPECT_EQ(font->getCommonHeight(), 0);
}

TEST_F(BitmapFontParsingTest, BinaryFormBlocks)
{
    std::string chars = charRecord(48, 10, 20, 8, 12, 1, -2, 9) + charRecord(49, 20, 20, 6, 12, 0, 2, 7);
    // The second code of the last pair, 0x10030, has the low bits 0x0030, the code of '0', so the
    // pair is found under '0', '0'.
    std::string kernings = kerningRecord(48, 49, -2) + kerningRecord(49, 48, 1) + kerningRecord(48, 0x10030, 3);
    ASSERT_EQ(kernings.size(), 30u);
    std::string common;
    put16(common, 32);
    common += std::string(13, '\0');
    // Lengths are given so that zero bytes survive: 11 covers the ten characters of digits.png and
    // its terminator. The block of type 9 must be passed over without failing the file.
    const std::string file = std::string("BMF\x03", 4) + block(1, std::string(20, 'i')) + block(2, common)
        + block(3, std::string("digits.png\0", 11)) + block(4, chars) + block(5, kernings) + block(9, "unknown");
    BMFontConfiguration* font = parse(file);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getCommonHeight(), 32);
    EXPECT_EQ(font->getAtlasName(), "fonts/digits.png");
    ASSERT_EQ(font->getCharacters().size(), 2u);
    EXPECT_EQ(font->getCharacters()[1].xAdvance, 7);
    EXPECT_EQ(font->getCharacters()[0].yOffset, -2);
    EXPECT_EQ(font->getKerningPairCount(), 3u);
    EXPECT_EQ(font->getKerningAmount(BMFontConfiguration::kerningKey('0', '0')), 3) << "second's low 16 bits";

    // A binary file of blocks without characters is still a description.
    BMFontConfiguration* empty = parse(std::string("BMF\x03", 4) + block(1, "x"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getCharacters().empty());
}

TEST_F(BitmapFontParsingTest, MalformedDescriptionsAreRefusedWithALogLine)
{
    const std::string chars = charRecord(48, 0, 0, 8, 8, 0, 0, 8);
    std::string truncatedBlock = std::string("BMF\x03", 4) + block(4, chars);
    // The header still promises 20 bytes of data, but only 15 are left.
    truncatedBlock.resize(truncatedBlock.size() - 5);
    std::string oversized = std::string("BMF\x03", 4) + block(4, chars);
    oversized[5] = static_cast<char>(0xFF); // size's high byte: far past the end
    // The six-byte entry ends after the block type and one of the four size bytes. An xoffset of
    // 40000 is above 32767, the most a signed 16-bit number holds.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"binary header cut", std::string("BMF", 3)},
        {"block header cut", std::string("BMF\x03\x04\x01", 6)},
        {"block past the end", truncatedBlock},
        {"block size overflow", oversized},
        {"common block too short", std::string("BMF\x03", 4) + block(2, "x")},
        {"char without id", "char x=1 y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=5\n"},
        {"char with a word for a number", "char id=48 x=one y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=5\n"},
        {"char offset out of range", "char id=48 x=1 y=2 width=3 height=4 xoffset=40000 yoffset=0 xadvance=5\n"},
        {"negative id", "char id=-1 x=1 y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=5\n"},
        {"page without quotes", "page id=0 file=digits.png\n"},
        {"page with one quote", "page id=0 file=\"digits.png\n"},
        {"page leaving the folder", "page id=0 file=\"../secret.png\"\n"},
        {"kerning without amount", "kerning first=48 second=49\n"},
        {"negative line height", "common lineHeight=-3\n"},
        {"line height overflow", "common lineHeight=99999999999\n"},
    };
    for (const auto& c : cases) {
        texttest::TextLogCapture log;
        EXPECT_EQ(parse(c.bytes), nullptr) << c.what;
        EXPECT_FALSE(log.lines().empty()) << c.what;
    }
}

TEST_F(BitmapFontParsingTest, PairKeysKeepTheSecondCodesLowBits)
{
    // The first code fills the upper 16 bits and the second the lower. Of 0x12356 only 0x2356 is
    // kept, so second codes that differ by 0x10000 share a key; the last case shows that the first
    // code, too, keeps only its low half.
    EXPECT_EQ(BMFontConfiguration::kerningKey(0x41, 0x56), 0x00410056u);
    EXPECT_EQ(BMFontConfiguration::kerningKey(0x41, 0x12356), 0x00412356u);
    EXPECT_EQ(BMFontConfiguration::kerningKey(0xFFFFFFFFu, 1), 0xFFFF0001u);
}

} // namespace
