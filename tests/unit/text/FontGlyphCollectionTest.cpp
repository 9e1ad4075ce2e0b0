/*
 * Checks how a Font chooses its glyph text: the two built-in sets, their length and order, and the
 * text a font reports for its current collection. PlainFont fills in the pure virtual methods so
 * that a Font can be created, and units() turns the UTF-8 sets into UTF-16 so that one index is
 * one character. A font that was never configured is expected to report the ASCII set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/UnicodeUtils.h"
#include "engine/text/Font.h"

namespace {

using engine::Font;
using engine::GlyphCollection;

class PlainFont : public Font {
public:
    engine::FontAtlas* createFontAtlas() override { return nullptr; }
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string&, int&) const override
    {
        return nullptr;
    }
};

// EXPECT_TRUE records a failed conversion but does not stop the test, so the caller still gets
// whatever is in out.
std::u16string units(const char* text)
{
    std::u16string out;
    EXPECT_TRUE(engine::UnicodeUtils::UTF8ToUTF16(text, out));
    return out;
}

TEST(FontGlyphCollectionTest, FixedSetsHoldTheirCharactersInOrder)
{
    const std::u16string nehe = units(Font::glyphsNehe());
    ASSERT_EQ(nehe.size(), 95u);
    EXPECT_EQ(nehe.front(), u'!');
    // '!' to '~' is 94 characters, so '~' sits at index 93 and the space brings the size to 95.
    EXPECT_EQ(nehe[94 - 1], u'~');
    EXPECT_EQ(nehe.back(), u' ');

    const std::u16string ascii = units(Font::glyphsAscii());
    ASSERT_EQ(ascii.size(), 189u);
    EXPECT_EQ(ascii.substr(0, 3), u"\"!#");
    EXPECT_EQ(ascii[ascii.size() - 2], u'\u00FE');
    EXPECT_EQ(ascii.find(u'\u00FF'), std::u16string::npos);
    EXPECT_EQ(ascii.find(u'\u00A0'), std::u16string::npos);
    EXPECT_EQ(ascii.back(), u' ');
}

TEST(FontGlyphCollectionTest, CurrentCollectionByKindAndCustomText)
{
    const struct {
        GlyphCollection kind;
        const char* custom;
        const char* expected; // null: no text
    } cases[] = {
        {GlyphCollection::NEHE, "abc", Font::glyphsNehe()},
        {GlyphCollection::ASCII, "abc", Font::glyphsAscii()},
        {GlyphCollection::DYNAMIC, "abc", "abc"},
        {GlyphCollection::DYNAMIC, nullptr, nullptr},
        {GlyphCollection::CUSTOM, "\xe4\xb8\xad", "\xe4\xb8\xad"},
        {GlyphCollection::CUSTOM, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        PlainFont font;
        font.setGlyphCollection(c.kind, c.custom);
        EXPECT_EQ(font.getGlyphCollection(), c.kind);
        const char* current = font.getCurrentGlyphCollection();
        if (c.expected == nullptr) {
            EXPECT_EQ(current, nullptr) << static_cast<int>(c.kind);
        } else {
            // ASSERT_NE ends the whole test on an unexpected null, so the remaining rows are not
            // tried.
            ASSERT_NE(current, nullptr) << static_cast<int>(c.kind);
            EXPECT_STREQ(current, c.expected) << static_cast<int>(c.kind);
        }
    }
}

TEST(FontGlyphCollectionTest, CustomTextIsTheFontsOwnCopyAndDroppedOnChange)
{
    PlainFont font;
    EXPECT_STREQ(font.getCurrentGlyphCollection(), Font::glyphsAscii());
    char text[] = "xyz";
    font.setGlyphCollection(GlyphCollection::CUSTOM, text);
    // Overwriting the caller's buffer shows whether the font kept a pointer or a copy; "abc" fits
    // exactly where "xyz" was.
    std::strcpy(text, "abc");
    EXPECT_STREQ(font.getCurrentGlyphCollection(), "xyz");
    font.setGlyphCollection(GlyphCollection::NEHE, nullptr);
    EXPECT_STREQ(font.getCurrentGlyphCollection(), Font::glyphsNehe());
}

} // namespace
