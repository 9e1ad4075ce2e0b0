/*
 * Checks fonts made from a strip of equal cells, where a character's code minus the start
 * character gives its cell. The same strip is fed to FontCharMap, whose atlas is read letter by
 * letter, to LabelAtlas, whose quads are inspected and drawn, and to Label. The cells differ in
 * colour, so a drawn pixel tells which cell it came from. Several tests set the content scale
 * factor to 2 to separate sizes in points from sizes in pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontCharMap.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "tests/render/text/TextRenderTest.h"

namespace {

using engine::FontAtlas;
using engine::FontCharMap;
using engine::LabelAtlas;
using engine::LetterDefinition;

// Cell i of a strip is painted in its own colour.
std::array<uint8_t, 3> cellColour(int cell)
{
    // Cell 0 is (0, 255, 128) and cell 9 is (180, 75, 128). The values fit a byte up to cell 12;
    // cell 13 would give 260 and wrap.
    return {static_cast<uint8_t>(cell * 20), static_cast<uint8_t>(255 - cell * 20), 128};
}

class CharMapTest : public texttest::TextRenderTest {
protected:
    // A strip of cells x 1 cells of w x h pixels.
    std::string writeStrip(const std::string& name, int cells, int w, int h)
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < cells * w; ++x) {
                const std::array<uint8_t, 3> c = cellColour(x / w);
                rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
            }
        }
        return writePng(name, cells * w, h, rgba);
    }

    engine::Texture2D* stripTexture(int cells = 10, int w = 12, int h = 32)
    {
        // The default strip is 120 x 32 pixels. Read from '.', its ten cells stand for '.', '/'
        // and '0' to '7'.
        return director->getTextureCache()->addImage(writeStrip("strip.png", cells, w, h));
    }

    static std::vector<char16_t> codes(const FontAtlas& atlas, int from, int to)
    {
        std::vector<char16_t> found;
        // Both ends are included and codes come out in rising order, so front() and back() are the
        // lowest and highest letter found.
        for (int code = from; code <= to; ++code) {
            LetterDefinition letter;
            if (atlas.getLetterDefinition(static_cast<char16_t>(code), letter)) {
                found.push_back(static_cast<char16_t>(code));
            }
        }
        return found;
    }

    static float leftOf(const LabelAtlas& label, int quad)
    {
        return label.getTextureAtlas()->getQuads()[quad].tl.texCoords.u;
    }
};

TEST_F(CharMapTest, EveryCellIsALetterFromTheStartCharacter)
{
    FontCharMap* font = FontCharMap::create(stripTexture(), 12, 32, '.');
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterCount(), 10u);
    EXPECT_EQ(codes(*atlas, 0, 200).front(), u'.');
    // '.' is code 46, so ten cells cover 46 to 55, and 55 is '7'.
    EXPECT_EQ(codes(*atlas, 0, 200).back(), u'7');
    LetterDefinition zero;
    ASSERT_TRUE(atlas->getLetterDefinition(u'0', zero));
    // '0' is code 48, two cells after '.', so it starts at 2 * 12 = 24.
    EXPECT_EQ(zero.u, 24.0f);
    EXPECT_EQ(zero.v, 0.0f);
    EXPECT_EQ(zero.width, 12.0f);
    EXPECT_EQ(zero.height, 32.0f);
    EXPECT_EQ(zero.xAdvance, 12);
    EXPECT_TRUE(zero.valid);
    EXPECT_FLOAT_EQ(atlas->getCommonLineHeight(), 32.0f);
    EXPECT_EQ(atlas->getTexture(0), font->getTexture());
    int count = 0;
    const std::unique_ptr<int[]> kerning = font->getHorizontalKerningForTextUTF16(u"012", count);
    ASSERT_EQ(count, 3);
    // The OR is 0 only if none of the three entries has a bit set.
    EXPECT_EQ(kerning[0] | kerning[1] | kerning[2], 0);
    atlas->release();
}

TEST_F(CharMapTest, AdvanceIsInPixelsAtContentScaleFactorTwo)
{
    director->setContentScaleFactor(2.0f);
    // The cell size is given in points: 12 x 32 at scale 2 matches the 24 x 64 pixel cells, so the
    // strip still yields ten letters.
    FontCharMap* font = FontCharMap::create(stripTexture(10, 24, 64), 12, 32, '.');
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterCount(), 10u);
    LetterDefinition zero;
    ASSERT_TRUE(atlas->getLetterDefinition(u'0', zero));
    // The third cell starts at pixel 48, which is 24 points, while the advance stays at the cell's
    // full 24 pixels.
    EXPECT_EQ(zero.u, 24.0f) << "points";
    EXPECT_EQ(zero.xAdvance, 24) << "pixels";
    atlas->release();
}

TEST_F(CharMapTest, PropertyListGivesCellsInPoints)
{
    director->setContentScaleFactor(2.0f);
    writeStrip("maps/strip.png", 10, 24, 64);
    const std::string plist = writeFile("maps/digits.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict>"
        "<key>textureFilename</key><string>strip.png</string>"
        "<key>itemWidth</key><integer>24</integer>"
        "<key>itemHeight</key><integer>64</integer>"
        "<key>firstChar</key><integer>48</integer>"
        "</dict></plist>\n");
    FontCharMap* font = FontCharMap::create(plist);
    ASSERT_NE(font, nullptr);
    // The list gives 24 x 64 in pixels; at scale 2 the font reports 12 x 32 points.
    EXPECT_EQ(font->getItemWidth(), 12);
    EXPECT_EQ(font->getItemHeight(), 32);
    EXPECT_EQ(font->getStartCharMap(), '0');
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    // firstChar 48 is '0', and ten cells take it to 57, '9'.
    EXPECT_EQ(codes(*atlas, 0, 200).front(), u'0');
    EXPECT_EQ(codes(*atlas, 0, 200).back(), u'9');
    atlas->release();

    // The path leads back to the strip written above, which exists, so the null result comes from
    // the name and not from a missing file.
    const std::string escaping = writeFile("maps/escape.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>textureFilename</key>"
        "<string>../maps/strip.png</string><key>itemWidth</key><integer>24</integer></dict></plist>");
    EXPECT_EQ(FontCharMap::create(escaping), nullptr) << "a name with .. is refused";
    EXPECT_EQ(FontCharMap::create(std::string("maps/none.plist")), nullptr);
}

TEST_F(CharMapTest, CellsThatDoNotFitGiveNoLetters)
{
    engine::Texture2D* texture = stripTexture();
    // Covers a zero width, a zero height, both, a cell wider than the 120-pixel strip, one higher
    // than its 32 pixels, and a negative width.
    const struct {
        int w, h;
    } cells[] = {{0, 32}, {12, 0}, {0, 0}, {200, 32}, {12, 40}, {-12, 32}};
    for (const auto& c : cells) {
        FontCharMap* font = FontCharMap::create(texture, c.w, c.h, '.');
        ASSERT_NE(font, nullptr);
        FontAtlas* atlas = font->createFontAtlas();
        // A bad cell size still gives a font and an atlas, just without letters; a missing image,
        // tested last, gives no font.
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLetterCount(), 0u) << c.w << "x" << c.h;
        atlas->release();
    }
    EXPECT_TRUE(logged("give no letters"));
    EXPECT_EQ(FontCharMap::create(std::string("none.png"), 12, 32, '.'), nullptr);
}

TEST_F(CharMapTest, LabelAtlasWritesOneQuadPerByte)
{
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("00.0", stripTexture(), 12, 32, '.'));
    EXPECT_EQ(label->getString(), "00.0");
    EXPECT_EQ(label->getContentSize().width, 48.0f);
    EXPECT_EQ(label->getContentSize().height, 32.0f);
    // '0' minus '.' is 2, so its cell starts at pixel 24 of 120.
    EXPECT_FLOAT_EQ(leftOf(*label, 0), 24.0f / 120.0f) << "'0' is the third cell";
    EXPECT_FLOAT_EQ(leftOf(*label, 2), 0.0f);
    const engine::TexturedQuad& second = label->getTextureAtlas()->getQuads()[1];
    // Quads are laid side by side, one cell width each: the second runs from x = 12 to 24.
    EXPECT_EQ(second.bl.vertices.x, 12.0f);
    EXPECT_EQ(second.tr.vertices.x, 24.0f);
    EXPECT_EQ(second.tr.vertices.y, 32.0f);
    // The cell is as high as the texture, so its bottom edge is at v = 32 / 32 = 1.
    EXPECT_FLOAT_EQ(second.bl.texCoords.v, 1.0f);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '00.0'>");

    label->setString("123");
    EXPECT_EQ(label->getQuadsToDraw(), 3);
    label->setString("12345");
    // The label was created with four characters; a fifth makes the atlas grow to exactly the new
    // length.
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 5);
    EXPECT_EQ(label->getQuadsToDraw(), 5);
    label->setString("12");
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 5) << "the atlas never shrinks";
    EXPECT_EQ(label->getContentSize().width, 24.0f);

    // A byte below the start character wraps round to cell 255: row 25, column 5.
    label->setString("-");
    const engine::TexturedQuad& wrapped = label->getTextureAtlas()->getQuads()[0];
    // 45 - 46 is -1, or 255 as a byte. With ten cells per row, 255 / 10 is row 25 and 255 % 10 is
    // column 5, so u is 5 * 12 / 120. v is 25 * 32 / 32 = 25, far outside the image.
    EXPECT_FLOAT_EQ(wrapped.tl.texCoords.u, 60.0f / 120.0f);
    EXPECT_FLOAT_EQ(wrapped.tl.texCoords.v, 25.0f);
}

TEST_F(CharMapTest, LabelAtlasColoursItsQuads)
{
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("0.5", stripTexture(), 12, 32, '.'));
    // With this off, the colour reaches the vertices unchanged; otherwise opacity 128 would scale
    // 10, 20, 30 down to about half.
    label->setOpacityModifyRGB(false);
    label->setColor(engine::Color3B(10, 20, 30));
    label->setOpacity(128);
    for (int i = 0; i < 3; ++i) {
        const engine::Color4B colour = label->getTextureAtlas()->getQuads()[i].br.colors;
        EXPECT_EQ(colour, engine::Color4B(10, 20, 30, 128)) << i;
    }
}

TEST_F(CharMapTest, LabelAtlasDrawsItsCells)
{
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("0.5", stripTexture(), 12, 32, '.'));
    label->setPosition(100.0f, 100.0f);
    renderOnWhite(label);
    // Codes 48, 46 and 53 minus the start code 46.
    const int expectedCells[] = {2, 0, 7};
    for (int i = 0; i < 3; ++i) {
        // Reads the middle of each cell: x = 106, 118 and 130, and y = 100 + 32 / 2 = 116.
        const std::vector<uint8_t> centre = readRegion(100 + 12 * i + 6, 116, 1, 1);
        const std::array<uint8_t, 3> c = cellColour(expectedCells[i]);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(centre[channel], c[channel], 2) << "letter " << i << " channel " << channel;
        }
    }
    // The text ends at x = 136. Red tops out at 180 within the strip, so 255 two pixels further on
    // is the white background.
    EXPECT_EQ(readRegion(100 + 36 + 2, 116, 1, 1)[0], 255) << "nothing past the text";

    // Cells wider than the texture: no items per row, nothing written or drawn.
    LabelAtlas* wide = LabelAtlas::create();
    ASSERT_TRUE(wide->initWithString("00", stripTexture(), 500, 32, '.'));
    // 120 / 500 is 0 in whole numbers. The render that follows has no check of its own; it shows
    // that such a label can be drawn without dividing by that zero.
    EXPECT_EQ(wide->getItemsPerRow(), 0);
    renderOnWhite(wide);
}

TEST_F(CharMapTest, ACharMapLabelHoldsRoomForItsTextOnly)
{
    engine::Label* label = engine::Label::create();
    ASSERT_TRUE(label->setCharMap(stripTexture(), 12, 32, '.'));
    const struct {
        const char* text;
        int quads;
        int capacity;
    } steps[] = {
        {"12345", 5, 5},
        {"12", 2, 5},
        {"0.1234567", 9, 9},
    };
    for (const auto& step : steps) {
        label->setString(step.text);
        EXPECT_EQ(label->getContentSize().width, 12.0f * step.quads) << step.text;
        EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), step.quads) << step.text;
        EXPECT_EQ(label->getTextureAtlas()->getCapacity(), step.capacity) << step.text;
        // Asks for the last letter, whose quad is the one at risk if the atlas has not grown with
        // the text; its rectangle must be one cell wide.
        EXPECT_EQ(label->getLetter(step.quads - 1)->getTextureRect().size.width, 12.0f) << step.text;
    }
}

} // namespace
