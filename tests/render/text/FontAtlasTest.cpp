/*
 * Tests how an atlas places letters on its texture pages: packing, page changes, uploads and the
 * metrics stored for a letter. The fixture builds atlases straight from fonts, without the store,
 * and releases them itself. Many expected values come from glyphOf, which rasterizes the character
 * again with the atlas's own font, so the stored definition is compared with what the font
 * reports. With a dynamic font, a character must go through prepareLetters before letter can find
 * it; an atlas of a fixed collection has its letters from the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/GlyphBitmap.h"
#include "tests/render/text/TextRenderTest.h"
#include "tests/support/GameFont.h"

namespace {

using engine::FontAtlas;
using engine::FontFreeType;
using engine::GlyphCollection;
using engine::LetterDefinition;
using engine::Texture2D;
using testsupport::kGameFontFile;

class FontAtlasTest : public texttest::TextRenderTest {
protected:
    void TearDown() override
    {
        // atlasOf records an atlas once for the one reference it was created with, so a test must
        // not release these atlases itself.
        for (FontAtlas* atlas : _atlases) {
            atlas->release();
        }
        _atlases.clear();
        TextRenderTest::TearDown();
    }

    // Failures are reported without a fatal assertion, because those work only in functions that
    // return void. The caller gets null and has to assert on it before using the atlas.
    FontAtlas* atlasOf(int size, int outline = 0, bool distanceField = false,
        GlyphCollection glyphs = GlyphCollection::DYNAMIC)
    {
        FontFreeType* font = FontFreeType::create(kGameFontFile, size, glyphs, nullptr, distanceField, outline);
        if (font == nullptr) {
            ADD_FAILURE() << "no font of size " << size;
            return nullptr;
        }
        FontAtlas* atlas = font->createFontAtlas();
        if (atlas != nullptr) {
            _atlases.push_back(atlas);
        }
        return atlas;
    }

    // A lookup that succeeds means that the atlas knows the character, not that it can be drawn: a
    // character without a glyph is found too, with valid set to false. One that was never prepared
    // fails the expectation here.
    static LetterDefinition letter(const FontAtlas& atlas, char16_t code)
    {
        LetterDefinition out;
        EXPECT_TRUE(atlas.getLetterDefinition(code, out)) << static_cast<int>(code);
        return out;
    }

    // The glyph as the font gives it: rectangle and advance in pixels.
    struct Glyph {
        engine::Rect rect;
        int advance = 0;
    };
    // The bitmap is thrown away; only the measurements count. They are the values before the atlas
    // widens a letter for a distance field or converts its rectangle to points, so tests add those
    // steps themselves. For an outlined font the rectangle already includes the stroke.
    static Glyph glyphOf(const FontAtlas& atlas, char16_t code)
    {
        Glyph glyph;
        engine::GlyphBitmap bitmap;
        static_cast<FontFreeType*>(atlas.getFont())->rasterizeGlyph(code, bitmap, glyph.rect, glyph.advance);
        return glyph;
    }

    // Distinct CJK ideographs from U+4E00 on.
    static std::u16string ideographs(int count)
    {
        std::u16string text;
        for (int i = 0; i < count; ++i) {
            text += static_cast<char16_t>(0x4E00 + i);
        }
        return text;
    }

private:
    std::vector<FontAtlas*> _atlases;
};

TEST_F(FontAtlasTest, LettersPackLeftToRightAndKnownTextUploadsNothing)
{
    FontAtlas* atlas = atlasOf(24);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getPageCount(), 1u);
    EXPECT_FLOAT_EQ(atlas->getCommonLineHeight(), 28.0f);
    EXPECT_EQ(atlas->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
    EXPECT_TRUE(atlas->getTexture(0)->isAntialiased());

    EXPECT_TRUE(atlas->prepareLetters(u""));
    EXPECT_EQ(atlas->getPageUploadCount(), 0u);
    // The repeated letter is stored once, and the whole text costs one upload.
    EXPECT_TRUE(atlas->prepareLetters(u"AA"));
    EXPECT_EQ(atlas->getPageUploadCount(), 1u);
    EXPECT_EQ(atlas->getLetterCount(), 1u);

    const LetterDefinition a = letter(*atlas, u'A');
    const Glyph glyphA = glyphOf(*atlas, u'A');
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.page, 0);
    EXPECT_EQ(a.u, 0.0f);
    EXPECT_EQ(a.v, 0.0f);
    EXPECT_EQ(a.width, glyphA.rect.size.width);
    EXPECT_EQ(a.height, glyphA.rect.size.height);
    EXPECT_EQ(a.offsetX, glyphA.rect.origin.x);
    // The numbers are those of this face: a line of 28 with the baseline 23 below its top. A
    // glyph's origin.y is negative above the baseline, so one whose top is 17 above it has
    // origin.y -17 and an offset of 23 - 17 = 6.
    EXPECT_EQ(a.offsetY, 23.0f + glyphA.rect.origin.y) << "from the line's top: ascender + glyph top";
    // The line leaves 28 - 23 = 5 rows below the baseline, and height plus origin.y is how far the
    // glyph reaches into them. The difference is the empty space under the letter: 5 for a glyph
    // that stands on the baseline, 1 for one that descends by 4.
    EXPECT_EQ(a.clipBottom, static_cast<int>((28 - 23) - (a.height + glyphA.rect.origin.y)));
    EXPECT_EQ(a.xAdvance, glyphA.advance);

    // Only the B is new here, and it alone causes the second upload. The text after it uses known
    // letters in another order and causes none.
    EXPECT_TRUE(atlas->prepareLetters(u"AB"));
    EXPECT_EQ(letter(*atlas, u'B').u, a.width + 1.0f) << "one empty column between letters";
    EXPECT_EQ(atlas->getPageUploadCount(), 2u);
    EXPECT_TRUE(atlas->prepareLetters(u"BAAB"));
    EXPECT_EQ(atlas->getPageUploadCount(), 2u);

    const texttest::TextRenderTest::Ink ink = drawLetter(*atlas, letter(*atlas, u'B'));
    EXPECT_GT(ink.inside, 20) << "the letter's pixels reached its rectangle of the page";
    EXPECT_EQ(ink.outside, 0);
}

TEST_F(FontAtlasTest, BlankAndMissingCharacters)
{
    FontAtlas* atlas = atlasOf(24);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetters(u"A \uE000B"));
    const LetterDefinition space = letter(*atlas, u' ');
    EXPECT_TRUE(space.valid) << "drawn as its advance";
    EXPECT_EQ(space.xAdvance, 6);
    EXPECT_EQ(space.width, 0.0f);
    const LetterDefinition missing = letter(*atlas, u'\uE000');
    EXPECT_FALSE(missing.valid);
    EXPECT_EQ(missing.xAdvance, 0);
    // Each letter without pixels still moves the pen by one column.
    EXPECT_EQ(letter(*atlas, u'B').u, letter(*atlas, u'A').width + 1.0f + 2.0f);

    // The fields are filled beforehand to show what a failed lookup writes. The 77 survives, so a
    // caller that reuses a definition has to check the result or the valid flag before it reads
    // the metrics.
    LetterDefinition unknown;
    unknown.valid = true;
    unknown.xAdvance = 77;
    EXPECT_FALSE(atlas->getLetterDefinition(u'Z', unknown));
    EXPECT_FALSE(unknown.valid);
    EXPECT_EQ(unknown.xAdvance, 77) << "only the valid flag is touched";
}

// The game font maps pinyin tone letters and a few symbols to glyphs with no outline:
// they come from an installed font that draws them, plain and outlined.
TEST_F(FontAtlasTest, LettersTheGameFontDrawsBlankComeFromAFontThatHasThem)
{
    const std::u16string name = u"Lǚ Bù";
    // Runs once plain and once with an outline of 2, as the substitute glyph has to work for both.
    for (const int outline : {0, 2}) {
        FontAtlas* atlas = atlasOf(24, outline);
        ASSERT_NE(atlas, nullptr);
        ASSERT_TRUE(atlas->prepareLetters(name));
        for (const char16_t code : name) {
            const LetterDefinition drawn = letter(*atlas, code);
            EXPECT_TRUE(drawn.valid) << static_cast<int>(code);
            if (code == u' ') {
                EXPECT_EQ(drawn.width, 0.0f) << "white space stays blank";
                continue;
            }
            EXPECT_GT(drawn.width, 4.0f) << static_cast<int>(code) << " outline " << outline;
            EXPECT_GT(drawn.height, 4.0f) << static_cast<int>(code) << " outline " << outline;
            if (outline == 0) {
                const texttest::TextRenderTest::Ink ink = drawLetter(*atlas, drawn);
                EXPECT_GT(ink.inside, 10) << static_cast<int>(code);
                EXPECT_EQ(ink.outside, 0) << static_cast<int>(code);
            }
        }
        // The letter from the other font stands on the same baseline: its top is above
        // the caron-less "u"'s, its bottom level with it.
        const LetterDefinition lu = letter(*atlas, u'ǚ');
        const LetterDefinition u = letter(*atlas, u'ù');
        // offsetY is measured downwards from the line's top, so the smaller value is the higher
        // letter. offsetY plus height is the letter's bottom; two pixels of tolerance allow for
        // glyphs drawn by different fonts.
        EXPECT_LT(lu.offsetY, u.offsetY);
        EXPECT_NEAR(lu.offsetY + lu.height, u.offsetY + u.height, 2.0f);
    }
    FontAtlas* atlas = atlasOf(20);
    ASSERT_NE(atlas, nullptr);
    const std::u16string blanks = u"ǎǐǒǔǘǚǜˊˋ℃Ⅴ∼";
    ASSERT_TRUE(atlas->prepareLetters(blanks));
    for (const char16_t code : blanks) {
        // A blank glyph would be stored with a width of 0, as the space is, so a positive width is
        // enough to show that another font supplied the letter.
        EXPECT_GT(letter(*atlas, code).width, 0.0f) << static_cast<int>(code);
    }
}

TEST_F(FontAtlasTest, FullPageIsFlushedAndTheNextStartsAtItsOrigin)
{
    FontAtlas* atlas = atlasOf(48);
    ASSERT_NE(atlas, nullptr);
    // The row numbers below depend on this height. Rows start at 0, 56 and so on up to 8 * 56 =
    // 448, which ends at 504 and still fits a page of 512. A tenth row would end at 560, so the
    // letters after the ninth go to page 1.
    ASSERT_FLOAT_EQ(atlas->getCommonLineHeight(), 56.0f);
    const std::u16string text = ideographs(130);
    ASSERT_TRUE(atlas->prepareLetters(text));
    ASSERT_EQ(atlas->getPageCount(), 2u);
    EXPECT_EQ(atlas->getPageUploadCount(), 2u) << "page 0 flushed once, page 1's band once";

    const LetterDefinition* firstOnPage1 = nullptr;
    LetterDefinition lastOnPage0;
    std::vector<LetterDefinition> letters;
    for (char16_t code : text) {
        letters.push_back(letter(*atlas, code));
    }
    // All definitions are collected before this loop because firstOnPage1 keeps the address of an
    // element. Adding to the vector afterwards could move its elements and leave that pointer
    // dangling.
    for (const LetterDefinition& l : letters) {
        if (l.page == 0) {
            // Overwritten for each letter of page 0, so after the loop it holds the last one in
            // text order, which lies in the page's bottom row.
            lastOnPage0 = l;
            EXPECT_LE(l.u + l.width, 512.0f);
            EXPECT_EQ(static_cast<int>(l.v) % 56, 0) << "rows are one line high";
            EXPECT_LT(l.v + 56.0f, 512.0f) << "a row reaching 512 does not fit";
        } else if (firstOnPage1 == nullptr) {
            firstOnPage1 = &l;
        }
    }
    ASSERT_NE(firstOnPage1, nullptr);
    EXPECT_EQ(firstOnPage1->page, 1);
    EXPECT_EQ(firstOnPage1->u, 0.0f);
    EXPECT_EQ(firstOnPage1->v, 0.0f);
    EXPECT_EQ(lastOnPage0.v, 448.0f);

    EXPECT_GT(drawLetter(*atlas, lastOnPage0).inside, 50) << "the last row of page 0 was uploaded";
    EXPECT_GT(drawLetter(*atlas, *firstOnPage1).inside, 50);
}

TEST_F(FontAtlasTest, RectanglesAreInPointsAtContentScaleFactorTwo)
{
    // The factor has to be set before the atlas is built: it turns 12 points into a 24-pixel face,
    // with the same line height of 28 as size 24 at factor 1.
    director->setContentScaleFactor(2.0f);
    FontAtlas* atlas = atlasOf(12);
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->getCommonLineHeight(), 28.0f) << "a 24-pixel face";
    ASSERT_TRUE(atlas->prepareLetters(u"AB"));
    const Glyph a = glyphOf(*atlas, u'A');
    const Glyph b = glyphOf(*atlas, u'B');
    const LetterDefinition letterB = letter(*atlas, u'B');
    // Only the rectangle is divided by the factor. If the A is 15 pixels wide, the B starts at
    // pixel 16, which is stored as 8 points. The offsets and the advance must not be divided again
    // by code that mixes them with the rectangle.
    EXPECT_FLOAT_EQ(letterB.u, (a.rect.size.width + 1.0f) / 2.0f);
    EXPECT_FLOAT_EQ(letterB.v, 0.0f);
    EXPECT_FLOAT_EQ(letterB.width, b.rect.size.width / 2.0f);
    EXPECT_FLOAT_EQ(letterB.height, b.rect.size.height / 2.0f);
    EXPECT_FLOAT_EQ(letterB.offsetX, b.rect.origin.x) << "offsets stay in pixels";
    EXPECT_EQ(letterB.xAdvance, b.advance);
}

TEST_F(FontAtlasTest, DistanceFieldAndOutlinedLetters)
{
    FontAtlas* field = atlasOf(24, 0, true);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->prepareLetters(u"AB"));
    const Glyph a = glyphOf(*field, u'A');
    const LetterDefinition letterA = letter(*field, u'A');
    // The field makes the picture 3 pixels larger on each side, so a glyph 15 wide becomes a
    // letter 21 wide, and its top moves up by 3. The packing goes by the enlarged width, as the
    // position of the B shows.
    EXPECT_EQ(letterA.width, a.rect.size.width + 6.0f);
    EXPECT_EQ(letterA.height, a.rect.size.height + 6.0f);
    EXPECT_EQ(letterA.offsetX, a.rect.origin.x + 3.0f);
    EXPECT_EQ(letterA.offsetY, 23.0f + a.rect.origin.y - 3.0f);
    EXPECT_EQ(letter(*field, u'B').u, letterA.width + 1.0f);
    EXPECT_EQ(field->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
    // The field reaches past the glyph's edge: more ink than the glyph alone.
    EXPECT_GT(drawLetter(*field, letterA).inside, 40);

    FontAtlas* outlined = atlasOf(24, 2);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    ASSERT_TRUE(outlined->prepareLetters(u"A "));
    const Glyph stroked = glyphOf(*outlined, u'A');
    // Unlike the distance field, the outline needs no margin added: the rasterized glyph is
    // already stroked, so its rectangle is stored as it is.
    EXPECT_EQ(letter(*outlined, u'A').width, stroked.rect.size.width);
    FontAtlas* plain = atlasOf(24);
    ASSERT_NE(plain, nullptr);
    // The advance is compared with that of a plain font of the same size: an outline of 2 on both
    // sides adds 4.
    EXPECT_EQ(letter(*outlined, u'A').xAdvance, glyphOf(*plain, u'A').advance + 4) << "hinted, two outlines wider";
    EXPECT_TRUE(letter(*outlined, u' ').valid);
    // The A and the space were prepared in one call, so they share one upload.
    EXPECT_EQ(outlined->getPageUploadCount(), 1u);
}

TEST_F(FontAtlasTest, HugeGlyphsAreClippedToThePage)
{
    // Line heights above the page: every letter is taller or wider than what is left.
    for (const int outline : {0, 3}) {
        FontAtlas* atlas = atlasOf(600, outline);
        ASSERT_NE(atlas, nullptr);
        // Makes sure that the case is the intended one: with a line taller than the page of 512,
        // not even the first row fits whole.
        ASSERT_GT(atlas->getCommonLineHeight(), 512.0f);
        ASSERT_TRUE(atlas->prepareLetters(u"W\u4E2D\u9F98|"));
        // The text is wrapped in a string object because a loop over the bare literal would also
        // visit its terminating zero, which the atlas was never asked to prepare.
        for (char16_t code : std::u16string(u"W\u4E2D\u9F98|")) {
            EXPECT_TRUE(letter(*atlas, code).valid) << static_cast<int>(code);
        }
        EXPECT_GE(atlas->getPageCount(), 3u) << "each over-tall row takes a page";
    }
}

TEST_F(FontAtlasTest, FixedCollectionsArePreparedWithTheAtlas)
{
    FontAtlas* nehe = atlasOf(16, 0, false, GlyphCollection::NEHE);
    ASSERT_NE(nehe, nullptr);
    EXPECT_EQ(nehe->getLetterCount(), 95u);
    // Building the atlas has already uploaded the collection, so the count is taken here as a
    // base. Text made of letters from the collection must not raise it.
    const unsigned uploads = nehe->getPageUploadCount();
    EXPECT_TRUE(nehe->prepareLetters(u"Hello, world!"));
    EXPECT_EQ(nehe->getPageUploadCount(), uploads);
}

} // namespace
