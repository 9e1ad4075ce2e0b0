/*
 * Checks how bitmap font descriptions are parsed, cached and turned into font atlases. Each test
 * writes a small description, usually with its image, loads it through FontFNT, the atlas store or
 * the configuration loader, and compares letters and kerning with the numbers in the text. Parsed
 * descriptions are cached by name across tests, so the fixture purges them at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasStore.h"
#include "engine/text/FontFNT.h"
#include "tests/render/text/TextRenderTest.h"

namespace {

using engine::FontAtlas;
using engine::FontFNT;
using engine::LetterDefinition;

class BitmapFontTest : public texttest::TextRenderTest {
protected:
    void TearDown() override
    {
        // Tests reuse names such as font.fnt with different contents; a description left in the
        // cache would be served to the next test.
        FontFNT::purgeCachedData();
        TextRenderTest::TearDown();
    }

    // A 64 x 64 font image and a description of three characters next to it.
    std::string writeFont(const std::string& name, int lineHeight, const std::string& extra = "")
    {
        // The extra lines go after the three characters and before the kerning, so a character
        // added there is read last.
        writePng("font.png", 64, 64, std::vector<uint8_t>(64 * 64 * 4, 255));
        return writeFile(name,
            "info face=\"Test\" size=32\n"
            "common lineHeight="
                + std::to_string(lineHeight)
                + " base=26\n"
                  "page id=0 file=\"font.png\"\n"
                  "chars count=3\n"
                  "char id=65 x=10 y=20 width=8 height=12 xoffset=1 yoffset=3 xadvance=9 page=0\n"
                  "char id=86 x=30 y=20 width=8 height=12 xoffset=0 yoffset=3 xadvance=9 page=0\n"
                  "char id=66 x=40 y=20 width=8 height=12 xoffset=0 yoffset=3 xadvance=9 page=0\n"
                + extra
                + "kerning first=65 second=86 amount=-2\n"
                  "kerning first=86 second=65 amount=-1\n");
    }

    static LetterDefinition letter(const FontAtlas& atlas, char16_t code)
    {
        LetterDefinition out;
        // A missing letter fails the test without stopping it; the caller then gets a default
        // definition.
        EXPECT_TRUE(atlas.getLetterDefinition(code, out)) << static_cast<int>(code);
        return out;
    }
};

TEST_F(BitmapFontTest, AtlasMapsEveryCharacterIntoTheImage)
{
    const std::string file = writeFont("font.fnt", 32);
    FontFNT* font = FontFNT::create(file);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterCount(), 3u);
    EXPECT_FLOAT_EQ(atlas->getCommonLineHeight(), 32.0f);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), 64);
    const LetterDefinition a = letter(*atlas, u'A');
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.u, 10.0f);
    EXPECT_EQ(a.v, 20.0f);
    EXPECT_EQ(a.offsetX, 1.0f);
    EXPECT_EQ(a.offsetY, 3.0f);
    EXPECT_EQ(a.xAdvance, 9);
    EXPECT_FALSE(atlas->prepareLetters(u"AB")) << "nothing to rasterise";
    // createFontAtlas hands its caller a reference, so each atlas made directly from a font is
    // released by the test.
    atlas->release();

    int count = 0;
    const std::unique_ptr<int[]> kerning = font->getHorizontalKerningForTextUTF16(u"AVA", count);
    ASSERT_EQ(count, 3);
    // Entry i is the kerning between letter i - 1 and letter i. The first letter has no
    // predecessor and gets 0, A then V gives -2, and V then A gives -1.
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], -2);
    EXPECT_EQ(kerning[2], -1);
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
}

TEST_F(BitmapFontTest, ContentScaleAndImageOffset)
{
    director->setContentScaleFactor(2.0f);
    FontFNT* font = FontFNT::create(writeFont("font.fnt", 32), engine::Vec2(4.0f, 6.0f));
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    const LetterDefinition a = letter(*atlas, u'A');
    // The image offset is added in pixels and the sum divided by the scale: u = (10 + 4) / 2 = 7
    // and v = (20 + 6) / 2 = 13. The size is halved too, 8 x 12 to 4 x 6, but offsetX and xAdvance
    // below stay in pixels.
    EXPECT_FLOAT_EQ(a.u, 7.0f);
    EXPECT_FLOAT_EQ(a.v, 13.0f);
    EXPECT_FLOAT_EQ(a.width, 4.0f);
    EXPECT_FLOAT_EQ(a.height, 6.0f);
    EXPECT_EQ(a.offsetX, 1.0f);
    EXPECT_EQ(a.xAdvance, 9);
    atlas->release();
}

TEST_F(BitmapFontTest, SixteenBitCodesReplaceEarlierLetters)
{
    const std::string file =
        writeFont("wide.fnt", 32, "char id=65601 x=50 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n");
    FontFNT* font = FontFNT::create(file);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    // 65601 is 65536 + 65, so its low 16 bits are the code of A. Four characters are read, but the
    // last one overwrites A and three remain.
    EXPECT_EQ(atlas->getLetterCount(), 3u);
    EXPECT_EQ(letter(*atlas, u'A').u, 50.0f) << "65601 is 65 in 16 bits, read after it";
    atlas->release();
}

TEST_F(BitmapFontTest, NoAtlasWithoutLineHeightOrImage)
{
    // A line height of 0 still parses and gives a font; the refusal comes later, when the atlas is
    // built.
    FontFNT* flat = FontFNT::create(writeFont("flat.fnt", 0));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->createFontAtlas(), nullptr);
    EXPECT_TRUE(logged("no line height"));
    // The store passes the failure on as null.
    EXPECT_EQ(engine::FontAtlasStore::getFontAtlasFNT(writeFont("flat2.fnt", 0)), nullptr);

    const std::string noImage = writeFile("noimage.fnt",
        "common lineHeight=32\npage id=0 file=\"gone.png\"\nchar id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 "
        "xadvance=8\n");
    // Here the font itself is refused, unlike the case above, because its page image cannot be
    // loaded.
    EXPECT_EQ(FontFNT::create(noImage), nullptr);
    EXPECT_TRUE(logged("gone.png"));
    EXPECT_EQ(FontFNT::create(writeFile("bad.fnt", "char id=x\n")), nullptr);
}

TEST_F(BitmapFontTest, DescriptionsAreParsedOncePerName)
{
    const std::string file = writeFont("once.fnt", 32);
    engine::BMFontConfiguration* first = engine::loadFntConfiguration(file);
    ASSERT_NE(first, nullptr);
    // The file changes on disk; the cached description stays.
    writeFile("once.fnt", "common lineHeight=10\n");
    // The same pointer shows that the cached object was handed out again and not an equal copy.
    EXPECT_EQ(engine::loadFntConfiguration(file), first);
    EXPECT_EQ(first->getCommonHeight(), 32);
    // The purge may destroy the first configuration, so it is not touched after this line.
    FontFNT::purgeCachedData();
    engine::BMFontConfiguration* reread = engine::loadFntConfiguration(file);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getCommonHeight(), 10);

    // A failed parse caches nothing: the next request reads again.
    const std::string broken = writeFile("broken.fnt", "page id=0 file=oops\n");
    EXPECT_EQ(engine::loadFntConfiguration(broken), nullptr);
    // Uses the same name as the failed attempt, so a remembered failure would show up as another
    // null.
    writeFile("broken.fnt", "common lineHeight=12\n");
    ASSERT_NE(engine::loadFntConfiguration(broken), nullptr);
}

} // namespace
