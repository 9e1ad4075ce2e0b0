/*
 * Opens real font files through FreeType and checks the metrics, glyph bitmaps, outlines, kerning
 * and lifetimes of the fonts made from them. Tests usually create fonts with font(), which keeps
 * the references for TearDown to release; those about lifetimes call create themselves and release
 * at a chosen point. TearDown then checks that nothing holds the FreeType library any more, so a
 * leaked font fails the test that made it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/FreeTypeLibrary.h"
#include "tests/support/GameFont.h"
#include "tests/support/TempDir.h"
#include "tests/unit/text/TextLogCapture.h"

namespace {

using engine::FontFreeType;
using engine::GlyphBitmap;
using engine::GlyphCollection;
using engine::Rect;
using testsupport::kGameFontFile;

// The game font has no kerning table; this face of the same package set has one.
constexpr const char* kKernedFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Fonts are released at the end of each test; nothing of FreeType may stay held.
class FontFreeTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops the Director so that a content scale factor set by an earlier test cannot change
        // the pixel sizes here.
        engine::Director::destroyInstance();
        _log = std::make_unique<texttest::TextLogCapture>();
    }

    void TearDown() override
    {
        for (FontFreeType* font : _fonts) {
            font->release();
        }
        _log.reset();
        engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
        engine::Director::destroyInstance();
        EXPECT_EQ(engine::FreeTypeLibrary::getHolderCount(), 0);
    }

    // The caller must not release the result, since TearDown does. A failed create returns nullptr
    // and is not recorded.
    FontFreeType* font(const std::string& file, int size, int outline = 0, bool distanceField = false)
    {
        FontFreeType* made =
            FontFreeType::create(file, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
        if (made != nullptr) {
            _fonts.push_back(made);
        }
        return made;
    }

    static bool logged(const std::string& text) { return texttest::TextLogCapture::logged(text); }
    static void clearLog() { texttest::TextLogCapture::lines().clear(); }

private:
    std::vector<FontFreeType*> _fonts;
    std::unique_ptr<texttest::TextLogCapture> _log;
};

TEST_F(FontFreeTypeTest, GameFontOpensFaceZeroOfTheCollection)
{
    FontFreeType* game = font(kGameFontFile, 24);
    ASSERT_NE(game, nullptr) << "the build copies the game font into resources/fonts/";
    ASSERT_NE(game->getFace(), nullptr);
    EXPECT_STREQ(game->getFace()->family_name, testsupport::kGameFontFamily);
    EXPECT_EQ(game->getFace()->face_index, 0);
    EXPECT_EQ(game->getFace()->num_faces, 2);
    EXPECT_EQ(game->getFontMaxHeight(), 28);
    EXPECT_EQ(game->getFontAscender(), 23);
    FontFreeType* large = font(kGameFontFile, 48);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->getFontMaxHeight(), 56);
    // The height doubles exactly from 28 to 56, but the ascender goes from 23 to 45, not 46, so a
    // metric cannot be derived by scaling that of another size.
    EXPECT_EQ(large->getFontAscender(), 45);
}

TEST_F(FontFreeTypeTest, FileBytesAreSharedByEveryFaceMadeFromThem)
{
    // Made without font(), because the test releases both faces itself and TearDown would release
    // them a second time.
    FontFreeType* small = FontFreeType::create(kGameFontFile, 20, GlyphCollection::DYNAMIC, nullptr);
    FontFreeType* large = FontFreeType::create(kGameFontFile, 30, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(FontFreeType::getFontDataUseCount(kGameFontFile), 2u);
    small->release();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(kGameFontFile), 1u);
    GlyphBitmap bitmap;
    Rect rect;
    int advance = 0;
    // FreeType reads a face made from memory out of that memory for as long as the face lives, so
    // the bytes must stay until their last user is released.
    EXPECT_TRUE(large->rasterizeGlyph(u'A', bitmap, rect, advance)) << "the bytes outlive the other face";
    large->release();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(kGameFontFile), 0u);
}

TEST_F(FontFreeTypeTest, UnusableFilesAndSizesGiveNoFont)
{
    testfiles::TempDir dir;
    // Not empty, so it passes the check that stops the empty file and gets as far as FreeType,
    // which refuses it.
    const std::string notAFont = dir.write("broken.ttf", std::string(4096, 'x'));
    const std::string empty = dir.write("empty.ttf", "");
    const struct {
        std::string file;
        int size;
        const char* logText;
    } cases[] = {
        {"fonts/missing.ttf", 24, "missing or empty"},
        {empty, 24, "missing or empty"},
        {notAFont, 24, "refuses the face"},
        {kGameFontFile, 0, "font size 0"},
        {kGameFontFile, -5, "font size -5"},
    };
    for (const auto& c : cases) {
        clearLog();
        EXPECT_EQ(font(c.file, c.size), nullptr) << c.file << " " << c.size;
        EXPECT_TRUE(logged(c.logText)) << c.file << " " << c.size;
        // A failure must leave no bytes held, even when the file was read before the face was
        // refused.
        EXPECT_EQ(FontFreeType::getFontDataUseCount(c.file), 0u) << c.file;
    }
}

TEST_F(FontFreeTypeTest, LettersBlanksAndMissingCharacters)
{
    FontFreeType* game = font(kGameFontFile, 24);
    ASSERT_NE(game, nullptr);
    GlyphBitmap bitmap;
    Rect rect;
    int advance = 0;

    ASSERT_TRUE(game->rasterizeGlyph(u'A', bitmap, rect, advance));
    EXPECT_FALSE(bitmap.empty());
    EXPECT_EQ(bitmap.bytesPerPixel, 1);
    EXPECT_EQ(bitmap.pixels.size(), static_cast<size_t>(bitmap.width * bitmap.height));
    EXPECT_LT(rect.origin.y, 0.0f) << "above the baseline";
    EXPECT_NEAR(rect.size.width, bitmap.width, 1.0f);
    EXPECT_NEAR(rect.size.height, bitmap.height, 1.0f);
    EXPECT_GT(advance, 0);

    // The bitmap still holds the A here, so the call has to empty it, not just leave it alone. The
    // missing character below must likewise reset the advance from 6 to 0.
    ASSERT_TRUE(game->rasterizeGlyph(u' ', bitmap, rect, advance));
    EXPECT_TRUE(bitmap.empty());
    EXPECT_EQ(advance, 6) << "a blank letter keeps its advance";

    EXPECT_FALSE(game->rasterizeGlyph(u'\uE000', bitmap, rect, advance)) << "private use: not in the face";
    EXPECT_TRUE(bitmap.empty());
    EXPECT_EQ(advance, 0);
    EXPECT_EQ(rect.size.width, 0.0f);
}

TEST_F(FontFreeTypeTest, ContentScaleFactorScalesPixelSizeAndOutline)
{
    // At the default factor, 40 gives the same pixel size as 20 at a factor of 2, which makes this
    // font the yardstick for the scaled one.
    FontFreeType* reference = font(kGameFontFile, 40);
    FontFreeType* referenceOutlined = nullptr;
    ASSERT_NE(reference, nullptr);
    GlyphBitmap plain;
    Rect plainRect;
    int plainAdvance = 0;
    ASSERT_TRUE(reference->rasterizeGlyph(u'A', plain, plainRect, plainAdvance));
    GlyphBitmap space;
    int plainSpaceAdvance = 0;
    ASSERT_TRUE(reference->rasterizeGlyph(u' ', space, plainRect, plainSpaceAdvance));
    (void)referenceOutlined;

    // Set after the reference is measured and before the scaled font is created, so only the
    // latter is affected.
    engine::Director::getInstance()->setContentScaleFactor(2.0f);
    FontFreeType* scaled = font(kGameFontFile, 20, 1);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->getFontMaxHeight(), reference->getFontMaxHeight());
    EXPECT_FLOAT_EQ(scaled->getOutlineSize(), 2.0f);

    GlyphBitmap outlined;
    Rect rect;
    int advance = 0;
    ASSERT_TRUE(scaled->rasterizeGlyph(u'A', outlined, rect, advance));
    // The outline of 1 becomes 2 pixels and widens the letter on both sides: 2 + 2 = 4.
    EXPECT_EQ(advance, plainAdvance + 4);
    ASSERT_EQ(outlined.bytesPerPixel, 2);
    ASSERT_GE(outlined.width, plain.width);
    ASSERT_GE(outlined.height, plain.height);
    EXPECT_EQ(rect.size.width, static_cast<float>(outlined.width));
    EXPECT_EQ(rect.size.height, static_cast<float>(outlined.height));
    // The glyph's own coverage sits centred in the second byte of each pixel.
    const int px = (outlined.width - plain.width) / 2;
    const int py = (outlined.height - plain.height) / 2;
    int outlineCoverage = 0;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            // Row times width plus column, then doubled for the two bytes. With a width of 20, row
            // 3 and column 5 give (60 + 5) * 2 = 130 for the outline byte and 131 for the glyph
            // byte.
            const size_t pixel = (static_cast<size_t>(py + y) * outlined.width + px + x) * 2;
            ASSERT_EQ(outlined.pixels[pixel + 1], plain.pixels[static_cast<size_t>(y) * plain.width + x]);
        }
    }
    for (size_t i = 0; i < outlined.pixels.size(); i += 2) {
        outlineCoverage += outlined.pixels[i];
    }
    EXPECT_GT(outlineCoverage, 0);

    // An outlined space stays a letter: no pixels, the widened advance.
    ASSERT_TRUE(scaled->rasterizeGlyph(u' ', outlined, rect, advance));
    EXPECT_TRUE(outlined.empty());
    EXPECT_EQ(advance, plainSpaceAdvance + 4);
}

TEST_F(FontFreeTypeTest, DistanceFieldsAreNotMadeOfOutlinedFonts)
{
    // When both are asked for, the outline wins: the font is still made, with the distance field
    // switched off and a log line.
    FontFreeType* both = font(kGameFontFile, 24, 1, true);
    ASSERT_NE(both, nullptr);
    EXPECT_FALSE(both->isDistanceFieldEnabled());
    EXPECT_TRUE(logged("distance field off"));
    FontFreeType* field = font(kGameFontFile, 24, 0, true);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isDistanceFieldEnabled());
}

TEST_F(FontFreeTypeTest, KerningArrayHasOneEntryPerUnitAndStartsWithZero)
{
    FontFreeType* game = font(kGameFontFile, 48);
    ASSERT_NE(game, nullptr);
    int count = -1;
    EXPECT_EQ(game->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
    // Entry i is the adjustment between units i - 1 and i, so the first is 0. A face without
    // kerning still gives a full array of zeros, while empty text gives nullptr.
    std::unique_ptr<int[]> none = game->getHorizontalKerningForTextUTF16(u"AV", count);
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(none[1], 0) << "a face without kerning";

    FontFreeType* kerned = font(kKernedFont, 48);
    ASSERT_NE(kerned, nullptr) << "fonts-dejavu-core";
    std::unique_ptr<int[]> one = kerned->getHorizontalKerningForTextUTF16(u"A", count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(one[0], 0);
    std::unique_ptr<int[]> pairs = kerned->getHorizontalKerningForTextUTF16(u"AVA", count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pairs[0], 0);
    EXPECT_EQ(pairs[1], kerned->getKerningForPair(u'A', u'V'));
    EXPECT_EQ(pairs[2], kerned->getKerningForPair(u'V', u'A'));
    EXPECT_EQ(pairs[1], -3) << "A V pulls together by 3 pixels at 48";
    EXPECT_EQ(kerned->getKerningForPair(u'A', u'\uE000'), 0);
}

TEST_F(FontFreeTypeTest, ShutdownWaitsForTheLastFace)
{
    // Created without font() since it is released mid-test. The outline needs a stroker, which
    // holds the library next to the face.
    FontFreeType* game = FontFreeType::create(kGameFontFile, 24, GlyphCollection::DYNAMIC, nullptr, false, 2);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(engine::FreeTypeLibrary::getHolderCount(), 2) << "the face and the stroker";
    // Only a request while a font is alive: the library stays up, the glyph below can still be
    // drawn, and the release of the last font ends it.
    FontFreeType::shutdownFreeType();
    EXPECT_TRUE(engine::FreeTypeLibrary::isInitialized());
    GlyphBitmap bitmap;
    Rect rect;
    int advance = 0;
    EXPECT_TRUE(game->rasterizeGlyph(u'\u4E2D', bitmap, rect, advance));
    game->release();
    EXPECT_FALSE(engine::FreeTypeLibrary::isInitialized());
    // A later font starts the library again.
    FontFreeType* again = font(kGameFontFile, 24);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(engine::FreeTypeLibrary::isInitialized());
}

} // namespace
