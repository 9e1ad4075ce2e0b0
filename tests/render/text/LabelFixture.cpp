/*
 * Provides the bitmap font and the labels that the layout tests measure. layoutFont writes a small
 * white image and a text description with chosen metrics, bitmapLabel sets up a label on that font
 * and lays it out, and drawnText and letterAt read the result. CountingLabel counts the calls of
 * updateContent before passing them on.
 */
#include "tests/render/text/LabelFixture.h"

#include <gtest/gtest.h>

#include "engine/core/UnicodeUtils.h"
#include "engine/text/FontFNT.h"

namespace texttest {

namespace {

// All letters use the same corner of the page; only size and advance differ, so one small image
// serves the whole font.
std::string charLine(unsigned code, int width, int height, int advance)
{
    return "char id=" + std::to_string(code) + " x=0 y=0 width=" + std::to_string(width) + " height="
        + std::to_string(height) + " xoffset=0 yoffset=0 xadvance=" + std::to_string(advance) + " page=0\n";
}

} // namespace

void LabelFixture::TearDown()
{
    // A new fixture object writes layout.fnt again, so data cached from the previous test's file
    // is dropped.
    engine::FontFNT::purgeCachedData();
    TextRenderTest::TearDown();
}

const std::string& LabelFixture::layoutFont()
{
    if (!_layoutFont.empty()) {
        return _layoutFont;
    }
    writePng("layout.png", 32, 32, std::vector<uint8_t>(32 * 32 * 4, 255));
    std::string description =
        "info face=\"Layout\" size=16\ncommon lineHeight=20 base=16\npage id=0 file=\"layout.png\"\n";
    description += charLine(' ', 0, 0, 10);
    // '~' gets its own wider line below. '#' is left out to give the tests an ASCII character that
    // the font lacks.
    for (unsigned code = '!'; code < '~'; ++code) {
        if (code != '#') {
            description += charLine(code, 10, 16, 10);
        }
    }
    description += charLine('~', 14, 16, 10);
    std::u16string cjk;
    engine::UnicodeUtils::UTF8ToUTF16(kCjk, cjk);
    for (const char16_t unit : cjk) {
        description += charLine(unit, 20, 20, 20);
    }
    // 65 is 'A' and 86 is 'V'; the reverse pair is not kerned.
    description += "kerning first=65 second=86 amount=-2\n";
    _layoutFont = writeFile("layout.fnt", description);
    return _layoutFont;
}

engine::Label* LabelFixture::bitmapLabel(const std::string& text, unsigned width, unsigned height,
    engine::TextHAlignment hAlignment, engine::TextVAlignment vAlignment)
{
    engine::Label* label = engine::Label::create();
    EXPECT_TRUE(label->setBMFontFilePath(layoutFont()));
    label->setDimensions(width, height);
    label->setAlignment(hAlignment, vAlignment);
    label->setString(text);
    // The size itself is not needed; asking for it makes the label carry out the pending layout.
    label->getContentSize();
    return label;
}

std::string LabelFixture::drawnText(const engine::Label& label)
{
    const std::string description = label.getDescription();
    const std::string start = "Label = '";
    const size_t from = description.find(start) + start.size();
    // Leaves off the two characters that close the description after the text.
    return description.substr(from, description.size() - from - 2);
}

const engine::Label::LetterInfo& LabelFixture::letterAt(const engine::Label& label, int index)
{
    // This check does not stop the test; an index beyond the stored letters then makes at() throw.
    EXPECT_LT(index, label.getLimitShowCount());
    return label.getLettersInfo().at(static_cast<size_t>(index));
}

void LabelFixture::renderOnBlack(engine::Node* root)
{
    clear(0, 0, 0);
    renderFrame(root);
}

CountingLabel* CountingLabel::create()
{
    auto* label = new CountingLabel();
    label->autorelease();
    return label;
}

void CountingLabel::updateContent()
{
    ++layouts;
    engine::Label::updateContent();
}

} // namespace texttest
