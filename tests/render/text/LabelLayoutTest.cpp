/*
 * Checks line counts, letter positions, sizes and wrapping of labels, with numbers that follow
 * from the fixture font: most letters take 10, CJK characters 20, and a line is 20 high. Heights
 * grow upwards from the label's bottom, so the first line has the largest y. The index given to
 * letterAt also counts newlines, including those that a wrap put in. Most tests run a table of
 * cases through bitmapLabel, which returns a label that is already laid out.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/TextureAtlas.h"
#include "engine/text/Label.h"
#include "tests/render/text/LabelFixture.h"

namespace {

using engine::Label;
using engine::TextHAlignment;
using engine::TextVAlignment;

class LabelLayoutTest : public texttest::LabelFixture {};

TEST_F(LabelLayoutTest, LinesAreCountedByNewlinesButATrailingOne)
{
    // A newline ends a line, and letters after the last newline make one more. So "a\n\nb" has 2 +
    // 1 = 3 lines, "\n\n" has 2 and the empty text has none.
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"ab\n", 1}, {"a\nb", 2}, {"", 0}, {"\n\n", 2}, {"a\n\nb", 3}};
    for (const auto& c : cases) {
        Label* label = bitmapLabel(c.text);
        EXPECT_EQ(label->getStringNumLines(), c.lines) << c.text;
    }
}

TEST_F(LabelLayoutTest, FirstLineTopFollowsTheVerticalAlignment)
{
    // The box is 100 high and two lines take 40. At the bottom the first line's top is at 40;
    // centred, the 60 left over are split in half, which puts it at 100 - 30 = 70.
    const struct {
        TextVAlignment alignment;
        const char* text;
        float top;
    } cases[] = {
        {TextVAlignment::TOP, "a", 100.0f},
        {TextVAlignment::BOTTOM, "a\nb", 40.0f},
        {TextVAlignment::CENTER, "a\nb", 70.0f},
    };
    for (const auto& c : cases) {
        Label* label = bitmapLabel(c.text, 0, 100, TextHAlignment::LEFT, c.alignment);
        EXPECT_EQ(letterAt(*label, 0).position.y, c.top) << c.text;
        EXPECT_EQ(label->getContentSize().height, 100.0f);
    }
    Label* free = bitmapLabel("a\nb");
    EXPECT_EQ(letterAt(*free, 0).position.y, 40.0f) << "without a height the block is the lines";
    EXPECT_EQ(letterAt(*free, 2).position.y, 20.0f);
    EXPECT_EQ(free->getContentSize().height, 40.0f);
}

TEST_F(LabelLayoutTest, OnlyWholeLinesFitTheHeight)
{
    Label* label = bitmapLabel("a\nb\nc", 0, 50);
    // Two lines of 20 fit into 50, and the third would need 60. The four entries are a, newline,
    // b, newline; only the two letters have quads.
    EXPECT_EQ(label->getLimitShowCount(), 4) << "the third line is not laid out";
    EXPECT_EQ(letterAt(*label, 2).position.y, 30.0f);
    EXPECT_EQ(label->getContentSize().height, 50.0f);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 2);
}

TEST_F(LabelLayoutTest, ContentWidthCoversTheLastLettersPicture)
{
    // The width is the last letter's position plus the width of its picture: "a~" gives 10 + 14 =
    // 24, while in "~a" the wide picture ends at 14, inside the 20 that the a reaches. "AV" gives
    // 8 + 10 = 18.
    const struct {
        const char* text;
        float width;
    } cases[] = {
        {"ab", 20.0f}, {"a~", 24.0f},    // the last letter is 14 wide on an advance of 10
        {"~a", 20.0f}, {"a\n", 10.0f},   // a trailing newline adds nothing
        {"ab\nc", 20.0f}, {"AV", 18.0f}, // kerned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bitmapLabel(c.text)->getContentSize().width, c.width) << c.text;
    }
}

TEST_F(LabelLayoutTest, KerningMovesTheSecondLetterOfAPair)
{
    Label* label = bitmapLabel("AVA");
    EXPECT_EQ(letterAt(*label, 0).position.x, 0.0f);
    // V moves from 10 to 10 - 2 = 8. The pair "VA" has no kerning, so the last letter simply
    // follows at 8 + 10 = 18.
    EXPECT_EQ(letterAt(*label, 1).position.x, 8.0f);
    EXPECT_EQ(letterAt(*label, 2).position.x, 18.0f);
}

TEST_F(LabelLayoutTest, WrappingBreaksBetweenWordsAndBetweenCjkCharacters)
{
    // A line may fill the width exactly: "hello world" is 11 * 10 = 110 and stays whole at 110.
    // For the six CJK characters in 70, three would fit with 60, but the words end at 40 and 80,
    // so each line stops after two.
    const struct {
        const char* text;
        unsigned width;
        const char* drawn;
    } cases[] = {
        {"hello world", 100, "hello\nworld"}, // the space before the break goes
        {"hello world", 110, "hello world"},
        {"abcdefghijkl", 50, "abcdefghijkl"},   // one word is never broken
        {"ab cd\nef gh", 35, "ab\ncd\nef\ngh"}, // a newline of the text ends a line too
        {"中文中文中文", 45, "中文\n中文\n中文"},
        {"中文abc", 60, "中文\nabc"}, // a Latin word after CJK moves whole
        {"中文", 10, "中\n文"},       // wider than the line: alone on its line
        {"a 中文字", 50, "a 中\n文字"},
        // Between CJK characters a line ends where a word does, inside a word only where
        // no word's end fits on it.
        {"字中文", 45, "字\n中文"},
        {"中文字体大小", 70, "中文\n字体\n大小"},
        {"a 字体中文", 50, "a\n字体\n中文"},
        {"中文", 30, "中\n文"},
    };
    for (const auto& c : cases) {
        Label* label = bitmapLabel(c.text, c.width);
        EXPECT_EQ(drawnText(*label), c.drawn) << c.text << " in " << c.width;
        EXPECT_EQ(label->getString(), c.text) << "the text as set stays";
    }
    Label* flipped = bitmapLabel("hello world");
    flipped->setScaleX(-1.0f);
    // The width is set after the scale, so the wrap runs on a label that is already mirrored.
    flipped->setDimensions(100, 0);
    EXPECT_EQ(flipped->getStringNumLines(), 2);
    EXPECT_EQ(drawnText(*flipped), "hello\nworld") << "a flipped label wraps as it would unflipped";
}

TEST_F(LabelLayoutTest, WrappedLinesAreLaidOutAgainFromTheTop)
{
    Label* label = bitmapLabel("hello world", 100);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize().width, 100.0f) << "the label's width";
    // Index 6 is the w, since the newline stands at 5 in place of the space. The reference points
    // into the label's own letters, so it is read before the next layout changes them.
    const Label::LetterInfo& w = letterAt(*label, 6);
    EXPECT_EQ(w.position.x, 0.0f);
    EXPECT_EQ(w.position.y, 20.0f);

    // The wrap lives until the next layout, which starts from the text as set.
    label->setDimensions(0, 0);
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(drawnText(*label), "hello world");
    // The space is back in the line, so the width is 11 * 10 again.
    EXPECT_EQ(label->getContentSize().width, 110.0f);
}

TEST_F(LabelLayoutTest, LinesShiftForCentreAndRightAlignment)
{
    // A line moves by the space it leaves free, or by half of it when centred. Of 100, the first
    // line leaves 40 and moves by 20 or 40; the second leaves 80 and moves by 40 or 80.
    const struct {
        TextHAlignment alignment;
        float firstX;
        float secondX;
    } cases[] = {
        {TextHAlignment::LEFT, 0.0f, 0.0f},
        {TextHAlignment::CENTER, 20.0f, 40.0f},
        {TextHAlignment::RIGHT, 40.0f, 80.0f},
    };
    for (const auto& c : cases) {
        // The first line ends at 60, the second at 20, in a width of 100.
        Label* label = bitmapLabel("abcdef\nab", 100, 0, c.alignment);
        EXPECT_EQ(letterAt(*label, 0).position.x, c.firstX);
        EXPECT_EQ(letterAt(*label, 5).position.x, c.firstX + 50.0f);
        // The newline has index 6, so the second line starts at 7.
        EXPECT_EQ(letterAt(*label, 7).position.x, c.secondX);
        EXPECT_EQ(letterAt(*label, 8).position.x, c.secondX + 10.0f);
    }
    // Without a width, lines align within the longest one.
    Label* free = bitmapLabel("abcd\nab", 0, 0, TextHAlignment::RIGHT);
    EXPECT_EQ(free->getContentSize().width, 40.0f);
    // The longest line is 40 wide and the second 20, which moves its first letter, index 5, to 20.
    EXPECT_EQ(letterAt(*free, 5).position.x, 20.0f);
}

TEST_F(LabelLayoutTest, MissingLettersAreLoggedInUtf8AndSkipped)
{
    // The euro sign is not in the layout font. It still takes index 2, with the newline at 3, so
    // the c is at index 4. The second line is 20 wide and therefore starts at 100 - 20 = 80.
    Label* label = bitmapLabel("ab€\ncd", 100, 0, TextHAlignment::RIGHT);
    EXPECT_TRUE(logged("can't find letter definition in font file for letter: €"));
    EXPECT_FALSE(letterAt(*label, 2).def.valid);
    EXPECT_EQ(letterAt(*label, 0).position.x, 0.0f) << "a line ending in a missing letter stays left";
    EXPECT_EQ(letterAt(*label, 4).position.x, 80.0f) << "the next line aligns";
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 4);

    // A wrap drops them from the text.
    Label* wrapped = bitmapLabel("a#b cd", 35);
    EXPECT_EQ(drawnText(*wrapped), "ab\ncd");
}

TEST_F(LabelLayoutTest, InvalidUtf8KeepsTheOldText)
{
    Label* label = bitmapLabel("ok");
    // The bytes FF and FE never occur in UTF-8, so the whole string is refused, including its
    // readable start.
    label->setString("bad \xff\xfe");
    EXPECT_TRUE(logged("not valid UTF-8; the label keeps 'ok'"));
    EXPECT_EQ(label->getString(), "ok");
    EXPECT_EQ(drawnText(*label), "ok");
    EXPECT_EQ(label->getStringLength(), 2);
}

TEST_F(LabelLayoutTest, OneLayoutPerChange)
{
    // Set up by hand because bitmapLabel creates a plain Label, which does not count. The setters
    // leave the layout pending; the first call that needs it does the work, and the later ones,
    // including the render, use that result.
    texttest::CountingLabel* label = texttest::CountingLabel::create();
    ASSERT_TRUE(label->setBMFontFilePath(layoutFont()));
    label->setString("12");
    label->setString("12");
    label->getContentSize();
    label->getBoundingBox();
    renderOnBlack(label);
    EXPECT_EQ(label->layouts, 1);

    // Setting values that the label already has must not leave a new layout pending, so rendering
    // again does not raise the count.
    label->setString("12");
    label->setDimensions(0, 0);
    label->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
    renderOnBlack(label);
    EXPECT_EQ(label->layouts, 1) << "nothing changed";

    label->setString("34");
    label->setDimensions(40, 0);
    label->getContentSize();
    EXPECT_EQ(label->layouts, 2) << "two changes, one layout";
}

} // namespace
