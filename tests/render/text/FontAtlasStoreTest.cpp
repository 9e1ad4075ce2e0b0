/*
 * Tests the shared store of font atlases: which requests are answered with the same atlas, which
 * get one of their own, and when an atlas leaves the store. A successful request takes a reference
 * that has to be given back through releaseFontAtlas. The fixture therefore records atlases
 * through hold, releases them in TearDown, and checks that the store's count is zero before and
 * after the test body. A test that releases an atlas by hand must not pass that reference to hold
 * as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasStore.h"
#include "engine/text/FontCharMap.h"
#include "engine/text/FontFreeType.h"
#include "tests/render/text/TextRenderTest.h"
#include "tests/support/GameFont.h"

namespace {

using engine::FontAtlas;
using engine::FontAtlasStore;
using engine::FontFreeType;
using engine::GlyphCollection;
using engine::TTFConfig;
using testsupport::kGameFontFile;

// Every atlas a test takes is given back before the next test, so the store is empty.
class FontAtlasStoreTest : public texttest::TextRenderTest {
protected:
    // The counts that the tests expect start from zero. A fatal failure in SetUp makes GoogleTest
    // skip the test body, so an atlas left in the store shows up here and not as wrong numbers
    // later.
    void SetUp() override
    {
        TextRenderTest::SetUp();
        ASSERT_EQ(FontAtlasStore::getAtlasCount(), 0u);
    }
    void TearDown() override
    {
        for (FontAtlas* atlas : _held) {
            EXPECT_TRUE(FontAtlasStore::releaseFontAtlas(atlas));
        }
        _held.clear();
        EXPECT_EQ(FontAtlasStore::getAtlasCount(), 0u);
        TextRenderTest::TearDown();
    }

    // Records one reference to give back, so an atlas returned by two requests has to be held
    // twice and then stands in _held twice. Null is passed on without being recorded, which lets a
    // caller wrap the request and assert on the result afterwards.
    FontAtlas* hold(FontAtlas* atlas)
    {
        if (atlas != nullptr) {
            _held.push_back(atlas);
        }
        return atlas;
    }

    // The cast is unchecked, so pass only atlases that came from getFontAtlasTTF; an atlas of a
    // character map holds another type of font.
    static const FontFreeType& trueType(const FontAtlas& atlas)
    {
        return *static_cast<const FontFreeType*>(atlas.getFont());
    }

    // Writes a plain white, opaque image with four bytes per pixel. The cast makes the whole
    // product a size_t computation.
    std::string strip(const char* name, int width, int height)
    {
        return writePng(name, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 255));
    }

private:
    std::vector<FontAtlas*> _held;
};

TEST_F(FontAtlasStoreTest, KeysNameFileCollectionFieldAndSize)
{
    // The key joins file name, collection and size with underscores, and a distance field puts
    // "df" before the size. The size goes in unchanged, even when it is zero or negative: -3 gives
    // "f.ttf_CUSTOM_-3".
    const struct {
        GlyphCollection glyphs;
        bool distanceField;
        int size;
        const char* key;
    } cases[] = {
        {GlyphCollection::DYNAMIC, false, 24, "f.ttf_DYNAMIC_24"},
        {GlyphCollection::NEHE, false, 0, "f.ttf_NEHE_0"},
        {GlyphCollection::ASCII, true, 50, "f.ttf_ASCII_df50"},
        {GlyphCollection::CUSTOM, false, -3, "f.ttf_CUSTOM_-3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontAtlasStore::generateFontName("f.ttf", c.size, c.glyphs, c.distanceField), c.key);
    }
}

TEST_F(FontAtlasStoreTest, SameTrueTypeConfigurationSharesOneAtlasUntilItsLastRelease)
{
    const TTFConfig config(kGameFontFile, 24);
    FontAtlas* first = FontAtlasStore::getFontAtlasTTF(config);
    ASSERT_NE(first, nullptr);
    // The comparison itself takes a second reference, which is why two releases by hand follow and
    // neither request goes through hold.
    EXPECT_EQ(FontAtlasStore::getFontAtlasTTF(config), first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(FontAtlasStore::getAtlasCount(), 1u);
    EXPECT_TRUE(FontAtlasStore::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasStore::getAtlasCount(), 1u) << "still held once";
    EXPECT_TRUE(FontAtlasStore::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasStore::getAtlasCount(), 0u);
    // The pointer in first is not used after its last release. The new request starts counting
    // from 1 again.
    FontAtlas* again = hold(FontAtlasStore::getFontAtlasTTF(config));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getReferenceCount(), 1u);

    // Collections are not part of the key: the first request decides.
    TTFConfig nehe = config;
    nehe.glyphs = GlyphCollection::NEHE;
    EXPECT_EQ(hold(FontAtlasStore::getFontAtlasTTF(nehe)), again);
    // Zero letters shows that the dynamic atlas came back: one built for NEHE would have its
    // letters from the start.
    EXPECT_EQ(again->getLetterCount(), 0u);
    // A different size is another atlas.
    TTFConfig larger = config;
    larger.fontSize = 30;
    FontAtlas* other = hold(FontAtlasStore::getFontAtlasTTF(larger));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, again);
}

TEST_F(FontAtlasStoreTest, DistanceFieldsUseOneSizeAndGiveWayToOutlines)
{
    director->setContentScaleFactor(2.0f);
    FontAtlas* small =
        hold(FontAtlasStore::getFontAtlasTTF(TTFConfig(kGameFontFile, 20, GlyphCollection::DYNAMIC, nullptr, true)));
    FontAtlas* large =
        hold(FontAtlasStore::getFontAtlasTTF(TTFConfig(kGameFontFile, 40, GlyphCollection::DYNAMIC, nullptr, true)));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small, large);
    EXPECT_TRUE(trueType(*small).isDistanceFieldEnabled());
    // Built at 25 points, so 50 pixels on this screen.
    FontFreeType* reference = FontFreeType::create(kGameFontFile, 25, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(trueType(*small).getFontMaxHeight(), reference->getFontMaxHeight());
    // This font was created directly and not through the store, so it is released here and adds
    // nothing to the atlas count checked below.
    reference->release();

    // This is the first request again with an outline of 2 added. The outline wins over the
    // distance field, so the atlas above cannot serve it.
    FontAtlas* outlined =
        hold(FontAtlasStore::getFontAtlasTTF(TTFConfig(kGameFontFile, 20, GlyphCollection::DYNAMIC, nullptr, true, 2)));
    ASSERT_NE(outlined, nullptr);
    EXPECT_NE(outlined, small);
    EXPECT_FALSE(trueType(*outlined).isDistanceFieldEnabled());
    EXPECT_GT(trueType(*outlined).getOutlineSize(), 0.0f);
    // Three references are held but only two atlases exist, as small and large are the same one.
    EXPECT_EQ(FontAtlasStore::getAtlasCount(), 2u);
}

TEST_F(FontAtlasStoreTest, CharMapsShareByFileButNotAcrossTextureCells)
{
    // A strip 120 wide holds 120 / 12 = 10 cells or 120 / 24 = 5, so the letter count tells with
    // which cell width an atlas was built.
    const std::string image = strip("digits.png", 120, 32);
    FontAtlas* narrow = hold(FontAtlasStore::getFontAtlasCharMap(image, 12, 32, '.'));
    FontAtlas* wide = hold(FontAtlasStore::getFontAtlasCharMap(image, 24, 32, '.'));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(wide, narrow) << "the first request's cells win";
    EXPECT_EQ(narrow->getLetterCount(), 10u);

    engine::Texture2D* texture = director->getTextureCache()->addImage(image);
    ASSERT_NE(texture, nullptr);
    // For a texture the cell width separates the atlases, and neither of them is the one made from
    // the file name, although the image is the same.
    FontAtlas* byTexture = hold(FontAtlasStore::getFontAtlasCharMap(texture, 12, 32, '.'));
    FontAtlas* byTextureWide = hold(FontAtlasStore::getFontAtlasCharMap(texture, 24, 32, '.'));
    ASSERT_NE(byTexture, nullptr);
    ASSERT_NE(byTextureWide, nullptr);
    EXPECT_NE(byTexture, byTextureWide);
    EXPECT_NE(byTexture, narrow);
    EXPECT_EQ(byTextureWide->getLetterCount(), 5u);
}

TEST_F(FontAtlasStoreTest, FailuresStoreNothing)
{
    // The description has a page and a letter; only the image that it names is never written.
    const std::string fnt = writeFile("lost.fnt",
        "common lineHeight=32\npage id=0 file=\"lost.png\"\nchar id=48 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 "
        "xadvance=8\n");
    EXPECT_EQ(FontAtlasStore::getFontAtlasFNT(fnt), nullptr) << "its image is missing";
    EXPECT_EQ(FontAtlasStore::getFontAtlasTTF(TTFConfig("fonts/none.ttf", 24)), nullptr);
    EXPECT_EQ(FontAtlasStore::getFontAtlasCharMap(std::string("none.png"), 12, 32, '0'), nullptr);
    // nullptr converts to a pointer more directly than to a string, so this calls the overload
    // that takes a texture.
    EXPECT_EQ(FontAtlasStore::getFontAtlasCharMap(nullptr, 12, 32, '0'), nullptr);
    EXPECT_EQ(FontAtlasStore::getAtlasCount(), 0u);

    // An atlas the store never handed out is not its to release.
    engine::FontCharMap* font =
        engine::FontCharMap::create(director->getTextureCache()->addImage(strip("x.png", 24, 32)), 12, 32, '0');
    ASSERT_NE(font, nullptr);
    FontAtlas* foreign = font->createFontAtlas();
    // The atlas starts with one reference, which belongs to the test. The refused release must
    // leave it at 1, so that the direct release below is the one that gives it up.
    EXPECT_FALSE(FontAtlasStore::releaseFontAtlas(foreign));
    EXPECT_EQ(foreign->getReferenceCount(), 1u);
    foreign->release();
    EXPECT_FALSE(FontAtlasStore::releaseFontAtlas(nullptr));
}

} // namespace
