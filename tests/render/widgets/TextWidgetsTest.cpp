/*
 * Checks the plain, atlas and bitmap-font text widgets against the label that each one draws with.
 * A case changes the widget, then reads size, font, alignment, scale or letters from the label, or
 * pixels from the rendered scene. The fixture writes an image of grey cells and a bitmap font with
 * known measures, so expected widths and colours can be worked out by hand. A counting subclass
 * reveals how often a size is worked out again, which shows whether unchanged or grouped changes
 * skip the layout.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/ObjectFactory.h"
#include "engine/text/Label.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextBMFont.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;
using engine::ui::Text;
using engine::ui::TextAtlas;
using engine::ui::TextBMFont;
using engine::ui::Widget;
using Phase = engine::EventTouch::Phase;
using widgetrender::rgbNear;

// Counts how often a widget's size was worked out again.
template <class W>
class SizeCounting : public W {
public:
    // Needed because an inherited create() would build a plain W, whose size changes nobody
    // counts.
    static SizeCounting* create() { return engine::createAutoreleased<SizeCounting>(); }
    // May already be above zero after creation, so callers take a baseline and compare
    // differences.
    int sizeChanges = 0;

protected:
    void onSizeChanged() override
    {
        ++sizeChanges;
        // The base version must still run, or the widget would no longer follow its new size.
        W::onSizeChanged();
    }
};

// Cell i of "digits.png" (10 cells of 16 x 16, '0' to '9') is painted grey level 20 * (i + 1).
// "block.fnt" is a bitmap font whose digits and letters 'A' to 'Z' are white 10 x 16 blocks
// advancing 12, on lines 20 high.
class TextWidgetsTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        writePng("digits.png", 160, 16, widgetrender::makeImage(160, 16, [](int x, int) {
            // Integer division turns a column into its cell: x = 0 to 15 gives 20 and x = 144 to
            // 159 gives 200, so a single pixel tells which digit was drawn.
            const auto level = static_cast<uint8_t>(20 * (x / 16 + 1));
            return std::array<uint8_t, 4>{level, level, level, 255};
        }));
        // The same map once more: a font atlas is kept per file.
        writePng("digits-from-0.png", 160, 16, widgetrender::solidImage(160, 16, 255, 255, 255));
        writePng("block.png", 16, 16, widgetrender::solidImage(16, 16, 255, 255, 255));
        std::string fnt = "info face=\"Block\" size=16\ncommon lineHeight=20 base=16\npage id=0 file=\"block.png\"\n";
        // Each character uses the same rectangle and advance, so the width of a text depends on
        // its length and not on its letters.
        for (const char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
            fnt += "char id=" + std::to_string(static_cast<int>(c))
                + " x=0 y=0 width=10 height=16 xoffset=0 yoffset=0 xadvance=12 page=0\n";
        }
        // The font names its page image without a folder, so both are written through the same
        // fixture helpers.
        writeText("block.fnt", fnt);
    }

    // Puts both axes in one value, so that a flip or zoom is checked with a single comparison.
    static Vec2 scaleOf(const engine::Node* node) { return Vec2(node->getScaleX(), node->getScaleY()); }
    // Gives null when the widget draws with something other than a label.
    static Label* labelOf(Widget* widget) { return dynamic_cast<Label*>(widget->getVirtualRenderer()); }
};

TEST_F(TextWidgetsTest, TextAdaptsToItsLabelOrWrapsInsideItsArea)
{
    Text* text = Text::create("abc", gameFontPath(), 24);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getDescription(), "Label");
    EXPECT_FALSE(text->isTouchEnabled());
    Label* label = labelOf(text);
    ASSERT_NE(label, nullptr);
    const Size small = text->getContentSize();
    EXPECT_GT(small.width, 0.0f);
    EXPECT_TRUE(small.equals(label->getContentSize()));
    text->setString("abc abc abc abc");
    // Four words and three spaces take more than three times the width of one word, so the widget
    // must have grown along with the text.
    EXPECT_GT(text->getContentSize().width, small.width * 3);
    EXPECT_TRUE(text->getContentSize().equals(label->getContentSize()));

    // With adapt off the widget keeps its size; the text wraps to it.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(80, 120));
    // With the anchor at the corner, the widget covers x from 100 up to 180 and y from 100 up to
    // 220, the rectangle used for `within` below.
    text->setAnchorPoint(Vec2::ZERO);
    text->setPosition(Vec2(100, 100));
    scene->addChild(text);
    renderScene();
    EXPECT_TRUE(text->getContentSize().equals(Size(80, 120)));
    EXPECT_TRUE(label->getDimensions().equals(Size(80, 120)));
    EXPECT_GT(label->getStringNumLines(), 1);
    // A scale near 1 shows that the text was wrapped to the area and not squeezed into it.
    EXPECT_NEAR(label->getScaleX(), 1.0f, 0.01f);
    EXPECT_NEAR(label->getScaleY(), 1.0f, 0.01f);
    // Ink only inside the area.
    int inside = 0;
    // The scan goes at least 10 pixels beyond the area on each side, so letters that spill over
    // are counted here.
    int outside = 0;
    for (int y = 90; y < 230; ++y) {
        for (int x = 90; x < 200; ++x) {
            const bool lit = !rgbNear(pixelAtGL(x, y), 0, 0, 0, 40);
            const bool within = x >= 100 && x < 180 && y >= 100 && y < 220;
            (within ? inside : outside) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(TextWidgetsTest, UnchangedStringsSkipTheLayout)
{
    auto* text = SizeCounting<Text>::create();
    auto* atlas = SizeCounting<TextAtlas>::create();
    auto* bmFont = SizeCounting<TextBMFont>::create();
    // Atlas and bitmap font get their font data before any text. A bitmap-font text without its
    // file lays nothing out, and the counts below would then show nothing.
    atlas->setProperty("1", "digits.png", 16, 16, "0");
    bmFont->setFntFile("block.fnt");
    const struct {
        // All three pointers lead to one object. They are stored apart because the label interface
        // and the counter can't be reached through Widget.
        Widget* widget;
        engine::LabelProtocol* protocol;
        int* changes;
    } cases[] = {
        {text, text, &text->sizeChanges},
        {atlas, atlas, &atlas->sizeChanges},
        {bmFont, bmFont, &bmFont->sizeChanges},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.widget->getDescription());
        // The game sets texts through the label interface, found by a cast from a node.
        auto* protocol = dynamic_cast<engine::LabelProtocol*>(static_cast<engine::Node*>(each.widget));
        // The cast at run time, starting from a node, must find the same interface that the
        // compiler found in the table.
        ASSERT_EQ(protocol, each.protocol);
        protocol->setString("42");
        EXPECT_EQ(protocol->getString(), "42");
        // Taken after "42" is in place, so the second "42" is a true repeat.
        const int before = *each.changes;
        protocol->setString("42");
        EXPECT_EQ(*each.changes, before);
        protocol->setString("420");
        // Only growth is required, since one change may work the size out more than once.
        EXPECT_GT(*each.changes, before);
    }
}

TEST_F(TextWidgetsTest, ChangesHeldTogetherLayTheTextOutOnce)
{
    // The same four changes go to a plain and to a held widget, so their final sizes can be
    // compared.
    const auto apply = [this](Text* text) {
        text->setString("Held together");
        text->setFontName(gameFontPath());
        text->setFontSize(24);
        text->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    };
    Text* plain = Text::create();
    apply(plain);
    // What following one change costs.
    auto* single = SizeCounting<Text>::create();
    const int created = single->sizeChanges;
    single->setString("x");
    // The cost of one change is measured and not assumed to be 1, so the checks below hold even if
    // a single layout reports several size changes.
    const int perChange = single->sizeChanges - created;
    ASSERT_GT(perChange, 0);
    auto* held = SizeCounting<Text>::create();
    const Size before = held->getContentSize();
    const int changes = held->sizeChanges;

    held->beginChanges();
    // Holds nest: two beginnings need two ends, and the first end must not lay anything out.
    held->beginChanges();
    apply(held);
    EXPECT_EQ(held->sizeChanges, changes);
    // While changes are held the widget still reports its old size, so a size read between
    // beginChanges() and the last endChanges() is out of date.
    EXPECT_TRUE(held->getContentSize().equals(before));
    held->endChanges();
    EXPECT_EQ(held->sizeChanges, changes);
    held->endChanges();
    // Four changes cost as much as one.
    EXPECT_EQ(held->sizeChanges, changes + perChange);
    EXPECT_TRUE(held->getContentSize().equals(plain->getContentSize()));
    EXPECT_GT(held->getContentSize().width, before.width);
    EXPECT_EQ(labelOf(held)->getTTFConfig().fontSize, 24);

    // Nothing changed, nothing laid out; an end without a beginning is refused.
    held->beginChanges();
    // The same values again. The first end closes this hold without a layout; the second has no
    // beginning left to match and is only logged.
    apply(held);
    held->endChanges();
    held->endChanges();
    EXPECT_EQ(held->sizeChanges, changes + perChange);
    EXPECT_TRUE(logged("endChanges without beginChanges"));
    // Not held, each change is followed at once.
    held->setFontSize(30);
    // Twice the cost in all: once for the held group and once for this single change.
    EXPECT_EQ(held->sizeChanges, changes + 2 * perChange);
}

TEST_F(TextWidgetsTest, FontNameChoosesTrueTypeOrSystemFontAndSizeFollowsIt)
{
    Text* text = Text::create();
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_EQ(text->getFontSize(), 10);
    EXPECT_EQ(labelOf(text)->getSystemFontName(), "Thonburi");

    // The name decides the kind of font, and the size set afterwards has to reach whichever kind
    // is active. The same pair of calls is repeated below with a system font.
    text->setFontName(gameFontPath());
    text->setFontSize(30);
    EXPECT_TRUE(text->isTrueTypeFont());
    EXPECT_EQ(labelOf(text)->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontSize, 30);

    text->setFontName("Marker Felt");
    text->setFontSize(15);
    EXPECT_FALSE(text->isTrueTypeFont());
    EXPECT_EQ(labelOf(text)->getSystemFontName(), "Marker Felt");
    EXPECT_EQ(labelOf(text)->getSystemFontSize(), 15.0f);

    // A file that is no font: the system font of that name, at the stored size.
    writeText("notafont.ttf", "plain text");
    // The file exists, so existence alone doesn't make a font TrueType; it must also load as one.
    text->setFontName("notafont.ttf");
    EXPECT_FALSE(text->isTrueTypeFont());
    EXPECT_EQ(labelOf(text)->getSystemFontSize(), 15.0f);
    // The widget keeps the name it was asked for even when it falls back to a system font.
    EXPECT_EQ(text->getFontName(), "notafont.ttf");
}

TEST_F(TextWidgetsTest, AreaAndAlignmentReachTheLabel)
{
    Text* text = Text::create("a", gameFontPath(), 20);
    // Fractions are cut off, not rounded: 10.9 becomes 10 and 20.2 becomes 20.
    text->setTextAreaSize(Size(10.9f, 20.2f));
    EXPECT_TRUE(text->getTextAreaSize().equals(Size(10, 20)));
    // A negative side becomes 0 without affecting the other: (-5, 30) is stored as (0, 30).
    text->setTextAreaSize(Size(-5, 30));
    EXPECT_TRUE(text->getTextAreaSize().equals(Size(0, 30)));

    text->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    text->setTextVerticalAlignment(TextVAlignment::CENTER);
    EXPECT_EQ(labelOf(text)->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(labelOf(text)->getVerticalAlignment(), TextVAlignment::CENTER);
    // Layout files pass raw numbers: an unknown one changes nothing.
    text->setTextHorizontalAlignment(static_cast<TextHAlignment>(7));
    text->setTextVerticalAlignment(static_cast<TextVAlignment>(-1));
    // The values set before the unknown numbers are still in force, and each refused number
    // appears in its log message.
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(text->getTextVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_TRUE(logged("horizontal alignment 7 is unknown"));
    EXPECT_TRUE(logged("vertical alignment -1 is unknown"));
}

TEST_F(TextWidgetsTest, PressedTextGrowsByHalfAndFlipsSurviveARescale)
{
    Text* text = Text::create("OK", gameFontPath(), 30);
    text->setPosition(Vec2(300, 300));
    // A text widget ignores touches by default, so the presses below need this.
    text->setTouchEnabled(true);
    scene->addChild(text);
    renderScene();
    Label* label = labelOf(text);

    // Without the zoom a press changes nothing.
    touch(Phase::BEGAN, 300, 300);
    EXPECT_EQ(scaleOf(label), Vec2(1, 1));
    touch(Phase::ENDED, 300, 300);

    text->setTouchScaleChangeEnabled(true);
    touch(Phase::BEGAN, 300, 300);
    // A press adds half to the normal scale of 1, and release takes it back.
    EXPECT_EQ(scaleOf(label), Vec2(1.5f, 1.5f));
    touch(Phase::ENDED, 300, 300);
    EXPECT_EQ(scaleOf(label), Vec2(1, 1));

    text->setFlippedX(true);
    // A flip is kept as the sign of the label's scale, so code that sets the scale anew has to
    // keep that sign.
    EXPECT_EQ(scaleOf(label), Vec2(-1, 1));
    // A new string makes the widget fit its label again, which would lose the flip if the scale
    // were simply reset to 1.
    text->setString("OK OK");
    renderScene();
    EXPECT_EQ(scaleOf(label), Vec2(-1, 1));
    touch(Phase::BEGAN, 300, 300);
    // Flip and zoom multiply: -1 times 1.5 across, 1 times 1.5 upwards.
    EXPECT_EQ(scaleOf(label), Vec2(-1.5f, 1.5f));
    touch(Phase::ENDED, 300, 300);
}

TEST_F(TextWidgetsTest, TextAtlasMapsCharactersToCellsFromTheStartCharacter)
{
    TextAtlas* atlas = TextAtlas::create("0123", "digits.png", 16, 16, "0");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getDescription(), "TextAtlas");
    EXPECT_EQ(atlas->getString(), "0123");
    // Four cells of 16 give a width of 64.
    EXPECT_TRUE(atlas->getContentSize().equals(Size(64, 16)));
    Label* label = labelOf(atlas);
    // Stops the case when the count is wrong, since the loop below indexes the letters by it.
    ASSERT_EQ(label->getLimitShowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // The texture position is in pixels: '2' is two cells after '0' and starts at 32.
        EXPECT_EQ(label->getLettersInfo()[static_cast<size_t>(i)].def.u, 16.0f * static_cast<float>(i)) << i;
    }

    // An empty start map starts at character code 0.
    atlas->setProperty("\x02\x05", "digits-from-0.png", 16, 16, "");
    // A cell starts at its number times 16, so cell 2 is at 32 and cell 5 at 80.
    ASSERT_EQ(label->getLimitShowCount(), 2);
    EXPECT_EQ(label->getLettersInfo()[0].def.u, 32.0f);
    EXPECT_EQ(label->getLettersInfo()[1].def.u, 80.0f);

    // Drawn: stretched to twice its size, centred in the widget.
    atlas->setProperty("09", "digits.png", 16, 16, "0");
    atlas->ignoreContentAdaptWithSize(false);
    // Two cells measure 32 x 16, so a widget of 64 x 32 stretches the label by 2 on both axes.
    atlas->setContentSize(Size(64, 32));
    atlas->setAnchorPoint(Vec2::ZERO);
    atlas->setPosition(Vec2(100, 100));
    scene->addChild(atlas);
    renderScene();
    EXPECT_EQ(scaleOf(label), Vec2(2, 2));
    // Each stretched cell is 32 wide. x = 116 is the middle of the '0' cell, level 20, and x = 148
    // that of the '9' cell, level 200; x = 170 lies past the end at 164.
    EXPECT_TRUE(rgbNear(pixelAtGL(116, 116), 20, 20, 20, 3));
    EXPECT_TRUE(rgbNear(pixelAtGL(148, 116), 200, 200, 200, 3));
    EXPECT_TRUE(rgbNear(pixelAtGL(170, 116), 0, 0, 0));
}

TEST_F(TextWidgetsTest, BitmapFontTextWaitsForItsFontFile)
{
    TextBMFont* text = TextBMFont::create();
    text->setString("HI");
    Label* label = labelOf(text);
    EXPECT_EQ(label->getString(), "");
    EXPECT_TRUE(text->getContentSize().equals(Size::ZERO));
    // The widget remembers the text while the label has none, so string and font file may be set
    // in either order.
    EXPECT_EQ(text->getString(), "HI");

    text->setFntFile("");
    EXPECT_TRUE(text->getFntFile().empty());
    text->setFntFile("block.fnt");
    // Setting the file hands the remembered string to the label without another setString().
    EXPECT_EQ(label->getString(), "HI");
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_TRUE(text->getContentSize().equals(label->getContentSize()));
    // Two letters advance 24 together, or cover 22 up to the end of the second block; both exceed
    // 20.
    EXPECT_GT(text->getContentSize().width, 20.0f);

    text->setPosition(Vec2(200, 200));
    scene->addChild(text);
    renderScene();
    // The text is centred on x = 200, so its first block runs from about 188 to 198, and 193 falls
    // inside it. The exact centre would be close to the gap between the two letters.
    EXPECT_TRUE(rgbNear(pixelAtGL(200 - 7, 200), 255, 255, 255));
}

TEST_F(TextWidgetsTest, ClonesCarryTheirTextAndFont)
{
    Text* text = Text::create("clone me", gameFontPath(), 22);
    text->setTextHorizontalAlignment(TextHAlignment::CENTER);
    text->setTextAreaSize(Size(200, 50));
    text->setTouchScaleChangeEnabled(true);
    // The cast shows that the copy has the concrete class and is not just some widget.
    auto* textCopy = dynamic_cast<Text*>(text->clone());
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(textCopy->getString(), "clone me");
    EXPECT_EQ(textCopy->getFontSize(), 22);
    EXPECT_TRUE(textCopy->isTrueTypeFont());
    EXPECT_EQ(textCopy->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_TRUE(textCopy->getTextAreaSize().equals(Size(200, 50)));
    EXPECT_TRUE(textCopy->isTouchScaleChangeEnabled());

    auto* atlasCopy = dynamic_cast<TextAtlas*>(TextAtlas::create("37", "digits.png", 16, 16, "0")->clone());
    ASSERT_NE(atlasCopy, nullptr);
    EXPECT_EQ(atlasCopy->getString(), "37");
    // Two cells of 16: the copy has taken over the cell size as well as the string.
    EXPECT_TRUE(atlasCopy->getContentSize().equals(Size(32, 16)));

    auto* fontCopy = dynamic_cast<TextBMFont*>(TextBMFont::create("AB", "block.fnt")->clone());
    ASSERT_NE(fontCopy, nullptr);
    EXPECT_EQ(fontCopy->getFntFile(), "block.fnt");
    // Read from the label, because the widget would report its string even without a loaded font.
    EXPECT_EQ(labelOf(fontCopy)->getString(), "AB");
}

TEST_F(TextWidgetsTest, LayoutFilesCreateTheWidgetsByClassName)
{
    engine::ObjectFactory* factory = engine::ObjectFactory::getInstance();
    // The name used for creation and the description may differ: "Text" describes itself as
    // "Label".
    const struct {
        const char* name;
        const char* description;
    } cases[] = {
        {"Text", "Label"},
        {"TextAtlas", "TextAtlas"},
        {"TextBMFont", "TextBMFont"},
        {"LoadingBar", "LoadingBar"},
        {"Slider", "Slider"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The cast goes only as far as Widget, which is enough for the description and lets one
        // loop serve different classes.
        auto* widget = dynamic_cast<Widget*>(factory->createObject(each.name));
        // A name that can't be created ends the whole case, so the rows after it are not tried;
        // the trace tells which name it was.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getDescription(), each.description);
    }
}

} // namespace
