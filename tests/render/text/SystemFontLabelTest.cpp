/*
 * Checks labels whose text is drawn by the system font into a sprite, and the effects that they
 * share with atlas labels. A subclass exposes the text and shadow sprites and, through its base,
 * counts layouts, which lets the tests tell measuring, drawing and needless redrawing apart. Sizes
 * can be read before anything is drawn; the sprites come into being at the first visit of a
 * visible label. Colours are checked by counting pixels near an expected value in a region of the
 * window, and one scene is compared with a stored image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/text/LabelTTF.h"
#include "tests/render/text/LabelFixture.h"
#include "tests/support/GameFont.h"

namespace {

using engine::Color4B;
using engine::Label;
using engine::LabelEffect;
using texttest::CountingLabel;

// Exposes the system font's sprites and drawn definition.
class InspectedLabel : public CountingLabel {
public:
    // The new label is handed to the autorelease pool, so the caller does not own it and must not
    // release it. The setters only record font, size and text; the text sprite is still null on
    // return.
    static InspectedLabel* create(const std::string& text, const std::string& font, float size)
    {
        auto* label = new InspectedLabel();
        label->autorelease();
        label->setSystemFontName(font);
        label->setSystemFontSize(size);
        label->setString(text);
        return label;
    }
    // Null until a visit has drawn the text, which the tests use to prove that sizing alone draws
    // nothing.
    engine::Sprite* textSprite() const { return _textSprite; }
    // Null while the label has no drawn shadow, and again after the effects are disabled.
    engine::Sprite* shadowSprite() const { return _shadowNode; }
};

// Adds a colour counter and a placing helper to the shared label fixture.
class SystemFontLabelTest : public texttest::LabelFixture {
protected:
    // Pixels of the region (design coordinates) near the colour.
    int count(int x0, int y0, int width, int height, int r, int g, int b, int tolerance = 12) const
    {
        int found = 0;
        const std::vector<uint8_t> rows = readRegion(x0, y0, width, height);
        // Steps over four bytes per pixel and leaves alpha out of the comparison. The bound i + 3
        // keeps the reads within the buffer.
        for (size_t i = 0; i + 3 < rows.size(); i += 4) {
            // Each channel must be within the tolerance on its own: with 255, 40, 40 and a
            // tolerance of 12, red may be 243 to 255 and green and blue 28 to 52. The bytes are
            // widened to int before the subtraction, so a negative difference does not wrap round.
            found += std::abs(rows[i] - r) <= tolerance && std::abs(rows[i + 1] - g) <= tolerance
                    && std::abs(rows[i + 2] - b) <= tolerance
                ? 1
                : 0;
        }
        return found;
    }

    static void placeAt(engine::Node* node, float x, float y)
    {
        node->setAnchorPoint(engine::Vec2::ZERO);
        node->setPosition(x, y);
    }
};

// Draws one label and checks that its size is that of its sprite, that its letters have the chosen
// colour and that the font definition reports the requested font.
TEST_F(SystemFontLabelTest, ATextInASystemFontIsDrawnThroughItsSprite)
{
    InspectedLabel* label = InspectedLabel::create("Hello 订单完成", "Helvetica", 30.0f);
    label->setTextColor(Color4B(255, 40, 40, 255));
    placeAt(label, 100.0f, 200.0f);
    renderOnBlack(label);

    ASSERT_NE(label->textSprite(), nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    const engine::Size size = label->getContentSize();
    EXPECT_TRUE(size.equals(label->textSprite()->getContentSize()));
    EXPECT_GT(size.width, 100.0f);
    EXPECT_GT(size.height, 25.0f);
    const int red = count(100, 200, static_cast<int>(size.width), static_cast<int>(size.height), 255, 40, 40);
    EXPECT_GT(red, 100) << "the letters in the text colour";
    // Looks at the strip from x = 0 to 89 over the full height. The label starts at 100, so any of
    // its colour found there would have been drawn out of place.
    EXPECT_EQ(count(0, 0, 90, 510, 255, 40, 40), 0) << "nothing outside the label";
    EXPECT_EQ(label->getFontDefinition().fontName, "Helvetica");
    EXPECT_EQ(label->getFontDefinition().fontSize, 30);
}

// Applies one change after another to the same label and checks how many times its text has been
// laid out in total. Setting a value that is already in force must cost nothing.
TEST_F(SystemFontLabelTest, TheTextIsDrawnAgainOnlyWhenItReallyChanged)
{
    InspectedLabel* label = InspectedLabel::create("Coins", "Marker Felt", 24.0f);
    label->setTextColor(Color4B(255, 255, 255, 128));
    for (int frame = 0; frame < 3; ++frame) {
        renderOnBlack(label);
    }
    EXPECT_EQ(label->layouts, 1) << "a half-transparent text colour is drawn once";

    const struct {
        const char* what;
        // A plain function pointer suffices, since the lambdas in the table capture nothing.
        void (*change)(Label&);
        // This is the running total after the step, not the cost of the step alone, so adding or
        // moving a row shifts the numbers of the rows after it.
        int layouts;
    } steps[] = {
        {"the same colour", [](Label& l) { l.setTextColor(Color4B(255, 255, 255, 128)); }, 1},
        {"another alpha", [](Label& l) { l.setTextColor(Color4B(255, 255, 255, 200)); }, 2},
        {"the same text", [](Label& l) { l.setString("Coins"); }, 2},
        {"another text", [](Label& l) { l.setString("Coins: 12"); }, 3},
        {"the same font", [](Label& l) { l.setSystemFontName("Marker Felt"); }, 3},
        {"another font", [](Label& l) { l.setSystemFontName("Thonburi"); }, 4},
        {"another size", [](Label& l) { l.setSystemFontSize(30.0f); }, 5},
        {"a zero-size outline", [](Label& l) { l.enableOutline(Color4B::BLACK, 0); }, 5},
    };
    for (const auto& step : steps) {
        step.change(*label);
        // Rendering twice catches a label that stays marked as changed: the second frame would
        // then add another layout and the total would be one too high.
        renderOnBlack(label);
        renderOnBlack(label);
        EXPECT_EQ(label->layouts, step.layouts) << step.what;
    }
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL) << "an outline of size 0 only sets the colour";
    EXPECT_EQ(label->getEffectColor(), Color4B::BLACK);
}

// Gives a label both effects, checks their colours in the frame, then disables them and expects
// the same region to be free of both.
TEST_F(SystemFontLabelTest, OutlineBecomesTheStrokeAndDisablingDropsItAndTheShadow)
{
    InspectedLabel* label = InspectedLabel::create("Outline", "Helvetica", 28.0f);
    label->enableOutline(Color4B(0, 0, 255, 255), 2);
    label->enableShadow(Color4B(0, 255, 0, 255), engine::Size(3, -3), 5);
    placeAt(label, 100.0f, 200.0f);
    renderOnBlack(label);
    EXPECT_TRUE(label->getFontDefinition().stroke.strokeEnabled);
    EXPECT_EQ(label->getFontDefinition().stroke.strokeSize, 2.0f);
    EXPECT_EQ(label->getFontDefinition().stroke.strokeColor, engine::Color3B(0, 0, 255));
    ASSERT_NE(label->shadowSprite(), nullptr);
    EXPECT_EQ(label->getShadowBlurRadius(), 0) << "no blur is drawn";
    const engine::Size size = label->getContentSize();
    // The region starts 3 left of and 6 below the label's corner at (100, 200). Adding 6 to the
    // width reaches 3 past the right edge, and with 6 more in height the region ends level with
    // the top. The shadow, offset by (3, -3), falls inside it.
    const int width = static_cast<int>(size.width) + 6;
    const int height = static_cast<int>(size.height) + 6;
    // A tolerance of 40 also accepts pixels that are not quite pure blue, such as those where the
    // stroke blends with its surroundings.
    EXPECT_GT(count(97, 194, width, height, 0, 0, 255, 40), 30) << "the stroke";
    EXPECT_GT(count(97, 194, width, height, 0, 255, 0, 40), 10) << "the shadow peeks out below and right";

    label->disableEffect();
    renderOnBlack(label);
    EXPECT_FALSE(label->getFontDefinition().stroke.strokeEnabled);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica") << "the font stays";
    EXPECT_EQ(label->shadowSprite(), nullptr);
    EXPECT_EQ(label->getChildrenCount(), 1u) << "only the text sprite is left";
    // Uses the region measured with the outline on, so whatever was left of the old drawing would
    // still be counted, even if the label is smaller now.
    EXPECT_EQ(count(97, 194, width, height, 0, 0, 255, 40), 0);
    EXPECT_EQ(count(97, 194, width, height, 0, 255, 0, 40), 0);
}

// The first half sets a shadow on the label, the second passes one in through a font definition.
// In both cases the label ends up holding the shadow's settings itself.
TEST_F(SystemFontLabelTest, ShadowSettingsAndAFontDefinitionsShadow)
{
    director->setContentScaleFactor(2.0f);
    Label* label = Label::create();
    label->enableShadow(Color4B(10, 20, 30, 51), engine::Size(2, -2), 5);
    EXPECT_TRUE(label->isShadowEnabled());
    // The offset is kept in pixels: (2, -2) at a content scale of 2 becomes (4, -4). The opacity
    // is the colour's alpha as a fraction, 51 / 255 = 0.2.
    EXPECT_TRUE(label->getShadowOffset().equals(engine::Size(4, -4)));
    EXPECT_EQ(label->getShadowBlurRadius(), 0);
    EXPECT_EQ(label->getShadowColor(), engine::Color3B(10, 20, 30));
    EXPECT_FLOAT_EQ(label->getShadowOpacity(), 0.2f);
    // Set back before the second half, whose label is to be measured and drawn at the normal
    // scale.
    director->setContentScaleFactor(1.0f);

    engine::FontDefinition definition;
    definition.fontName = "Thonburi";
    definition.fontSize = 20;
    definition.fontFillColor = engine::Color3B(200, 100, 0);
    definition.shadow.shadowEnabled = true;
    definition.shadow.shadowOpacity = 0.5f;
    definition.shadow.shadowOffset = engine::Size(1, -1);
    auto* compatible = InspectedLabel::create("Shop", "Helvetica", 12.0f);
    compatible->setFontDefinition(definition);
    EXPECT_EQ(compatible->getShadowColor(), engine::Color3B::BLACK);
    // The opacity passes through a byte on its way: 0.5 * 255 = 127.5 is cut to 127, and reading
    // it back gives 127 / 255, slightly less than the 0.5 put in.
    EXPECT_FLOAT_EQ(compatible->getShadowOpacity(), 127.0f / 255.0f);
    EXPECT_FALSE(compatible->getFontDefinition().shadow.shadowEnabled) << "the label draws the shadow itself";
    // The text colour now disagrees with the fill colour of the definition. The label must neither
    // take that for a change in each frame nor overwrite the definition with it.
    compatible->setTextColor(Color4B(1, 2, 3, 128));
    renderOnBlack(compatible);
    renderOnBlack(compatible);
    EXPECT_EQ(compatible->layouts, 1) << "a definition that differs from the text colour is drawn once";
    EXPECT_EQ(compatible->getFontDefinition().fontName, "Thonburi") << "the caller's definition as it stands";
    EXPECT_EQ(compatible->getFontDefinition().fontFillColor, engine::Color3B(200, 100, 0));
}

// An atlas label has no separate shadow sprite: its letters are drawn a second time, moved by the
// offset and in the shadow's colour, before the real ones.
TEST_F(SystemFontLabelTest, AnAtlasLabelsShadowIsItsLettersOffsetBeneathThem)
{
    Label* label = bitmapLabel("AB");
    label->setTextColor(Color4B::WHITE);
    label->enableShadow(Color4B(255, 0, 0, 255), engine::Size(4, -4), 0);
    placeAt(label, 100.0f, 100.0f);
    renderOnBlack(label);
    // Letters are 10 x 16 solid: the shadow shows only where the letters do not cover it.
    EXPECT_GT(count(100, 96, 30, 24, 255, 0, 0), 20) << "red beneath and right of the letters";
    EXPECT_GE(count(100, 96, 30, 24, 255, 255, 255), 2 * 10 * 16) << "the letters lie whole over their shadow";
    EXPECT_EQ(label->getColor(), engine::Color3B::WHITE) << "the colour is restored after the shadow";

    label->disableEffect();
    renderOnBlack(label);
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(count(100, 96, 30, 24, 255, 0, 0), 0);
}

// Effects on a TrueType label change its font configuration, and with it the atlas and the
// program. The test also follows the way back, to a system font and to a label without effects.
TEST_F(SystemFontLabelTest, GlowAndOutlineRebuildTheTrueTypeAtlasOnce)
{
    Label* bitmap = bitmapLabel("AB");
    bitmap->enableGlow(Color4B::RED);
    EXPECT_EQ(bitmap->getLabelEffectType(), LabelEffect::NORMAL) << "glow is for TrueType labels";

    Label* label = Label::createWithTTF("Glow", testsupport::kGameFontFile, 24.0f);
    ASSERT_NE(label, nullptr);
    // Glow needs a distance field atlas, so this call turns the setting on in the label's
    // configuration, although the label was created without it.
    label->enableGlow(Color4B(255, 200, 0, 255));
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::GLOW);
    EXPECT_EQ(label->getGLProgram(), engine::GLProgramCache::getInstance()->getGLProgram("ShaderLabelDFGlow"));
    EXPECT_GE(label->getEffectColorUniform(), 0);
    // Set while the distance field factor is in force. Once the system font takes over, that
    // factor must go, leaving exactly the 2 asked for here.
    label->setScale(2.0f);
    label->setSystemFontName("Thonburi");
    EXPECT_GT(label->getContentSize().width, 0.0f);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE) << "the system font takes over";
    // Element 0 of the matrix is the horizontal scale, as the label is not rotated or skewed. It
    // shows the scale really used for drawing, which the label's getter could hide.
    EXPECT_EQ(label->getNodeToParentTransform().m[0], 2.0f) << "without the distance field's scale";

    Label* outlined = Label::createWithTTF("Outline", testsupport::kGameFontFile, 24.0f);
    ASSERT_NE(outlined, nullptr);
    outlined->enableOutline(Color4B::BLACK, 2);
    engine::FontAtlas* atlas = outlined->getFontAtlas();
    // Only the colour differs. It reaches the shader as a uniform, so the glyphs with their
    // outline of 2 can be used again.
    outlined->enableOutline(Color4B::RED, 2);
    EXPECT_EQ(outlined->getFontAtlas(), atlas) << "the same size keeps the atlas";
    EXPECT_EQ(outlined->getTTFConfig().outlineSize, 2);
    EXPECT_EQ(outlined->getGLProgram(), engine::GLProgramCache::getInstance()->getGLProgram("ShaderLabelOutline"));
    // Dropping the outline sets its size to 0 in the configuration, which brings back the plain
    // program.
    outlined->disableEffect();
    EXPECT_EQ(outlined->getTTFConfig().outlineSize, 0);
    EXPECT_EQ(outlined->getGLProgram(), engine::GLProgramCache::getInstance()->getGLProgram("ShaderLabelNormal"));
}

// The wrapper holds a label and passes text, flipping and opacity on to it, while its own content
// size follows that label's.
TEST_F(SystemFontLabelTest, LabelTTFWrapsOneSystemFontLabel)
{
    engine::LabelTTF* wrapper = engine::LabelTTF::create("Tip", "Helvetica", 20.0f, engine::Size(100.7f, 20.2f));
    Label* inner = wrapper->getRenderLabel();
    // The fractions are cut off, not rounded: 100.7 becomes 100 and 20.2 becomes 20.
    EXPECT_TRUE(inner->getDimensions().equals(engine::Size(100, 20)));
    EXPECT_EQ(inner->getSystemFontName(), "Helvetica");
    EXPECT_TRUE(wrapper->getContentSize().equals(engine::Size(100, 20)));
    EXPECT_EQ(wrapper->getDescription(), "<LabelTTF | FontName = Helvetica, FontSize = 20.000000, Label = 'Tip'>");

    // Negative dimensions act as no box at all, so the width is free to grow from two characters
    // to twenty-one below.
    engine::LabelTTF* free = engine::LabelTTF::create("Hi", "Helvetica", 20.0f, engine::Size(-5, -5));
    const float shortWidth = free->getContentSize().width;
    free->setString("A longer line of text");
    EXPECT_GT(free->getContentSize().width, shortWidth * 3) << "the size follows the text";

    free->setFlippedX(true);
    // Flipping is done by a negative scale on the inner label, and undoing it must give back
    // exactly 1.
    EXPECT_EQ(free->getRenderLabel()->getScaleX(), -1.0f);
    free->setFlippedX(false);
    EXPECT_EQ(free->getRenderLabel()->getScaleX(), 1.0f);

    free->setPosition(300.0f, 250.0f);
    renderOnBlack(free);
    // The region is 300 x 100 around the point (300, 250), wide enough to catch the text without
    // working out its exact box.
    const int lit = count(150, 200, 300, 100, 255, 255, 255, 60);
    EXPECT_GT(lit, 50);
    free->setOpacity(0);
    renderOnBlack(free);
    EXPECT_EQ(count(150, 200, 300, 100, 255, 255, 255, 60), 0) << "the fade reaches the text";
}

// The size comes from measuring before the first visit and from the drawn sprite after it. Both
// must agree, or a parent that placed the label by its size would see it change once it is shown.
TEST_F(SystemFontLabelTest, TheSizeIsMeasuredAndTheTextDrawnAtTheFirstVisitAtThatSize)
{
    const struct {
        const char* what;
        // Set on the director before the label is created, so that measuring and drawing both work
        // at this scale.
        float contentScale;
        void (*setUp)(Label&);
    } cases[] = {
        {"a line", 1.0f, [](Label&) {}},
        {"a box and centred", 1.0f,
            [](Label& l) {
                l.setDimensions(220, 90);
                l.setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
            }},
        {"a wrap", 1.0f, [](Label& l) { l.setDimensions(60, 0); }},
        {"an outline", 1.0f, [](Label& l) { l.enableOutline(Color4B(0, 0, 255, 255), 3); }},
        {"twice the pixels", 2.0f, [](Label& l) { l.setDimensions(75, 0); }},
    };
    for (const auto& c : cases) {
        director->setContentScaleFactor(c.contentScale);
        InspectedLabel* label = InspectedLabel::create("Coins 金币 120", "Helvetica", 23.0f);
        c.setUp(*label);
        // Must come before the render, so that the size can only have come from measuring. The
        // sprite is still null on the next line for the same reason.
        const engine::Size measured = label->getContentSize();
        EXPECT_EQ(label->textSprite(), nullptr) << c.what << ": sizing draws no text";
        EXPECT_GT(measured.width, 0.0f) << c.what;

        placeAt(label, 50.0f, 200.0f);
        renderOnBlack(label);
        ASSERT_NE(label->textSprite(), nullptr) << c.what;
        EXPECT_TRUE(label->textSprite()->getContentSize().equals(measured)) << c.what;
        EXPECT_TRUE(label->getContentSize().equals(measured)) << c.what;
        // Measuring and then drawing together count as one layout.
        EXPECT_EQ(label->layouts, 1) << c.what;
    }
    // The last case leaves the director at 2, so the scale is put back.
    director->setContentScaleFactor(1.0f);
}

// A hidden label can be measured but gets no sprite until it is shown and visited. An empty one is
// visible and visited, yet has neither size nor sprite.
TEST_F(SystemFontLabelTest, AHiddenLabelIsNeverDrawnAndAnEmptyOneHasNoSize)
{
    InspectedLabel* hidden = InspectedLabel::create("Hidden", "Helvetica", 20.0f);
    hidden->setVisible(false);
    EXPECT_GT(hidden->getContentSize().width, 0.0f);
    renderOnBlack(hidden);
    EXPECT_EQ(hidden->textSprite(), nullptr);
    hidden->setVisible(true);
    renderOnBlack(hidden);
    EXPECT_NE(hidden->textSprite(), nullptr) << "drawn once shown";

    InspectedLabel* empty = InspectedLabel::create("", "Helvetica", 20.0f);
    EXPECT_TRUE(empty->getContentSize().equals(engine::Size::ZERO));
    renderOnBlack(empty);
    EXPECT_EQ(empty->textSprite(), nullptr);
}

// Puts a shadow, an outline, a wrapped text, the wrapper class and an atlas label with a shadow
// into one scene, so that a change in any of them shows in a single image.
TEST_F(SystemFontLabelTest, SystemFontLabelsMatchTheirGolden)
{
    engine::Node* root = engine::LayerColor::create(Color4B(250, 214, 160, 255));
    auto* title = Label::createWithSystemFont("订单完成 Order done", "Marker Felt", 40.0f);
    title->setTextColor(Color4B(150, 40, 20, 255));
    title->enableShadow(Color4B(0, 0, 0, 128), engine::Size(3, -3));
    placeAt(title, 30.0f, 420.0f);
    auto* outlined = Label::createWithSystemFont("Outline 描边", "Helvetica", 36.0f);
    outlined->enableOutline(Color4B(120, 50, 10, 255), 2);
    placeAt(outlined, 30.0f, 340.0f);
    auto* wrapped = Label::createWithSystemFont("今天的客人特别多，请尽快上菜！Serve them quickly.", "微软雅黑", 22.0f,
        engine::Size(300, 0), engine::TextHAlignment::CENTER);
    wrapped->setTextColor(Color4B(40, 40, 120, 255));
    placeAt(wrapped, 420.0f, 330.0f);
    engine::LabelTTF* legacy = engine::LabelTTF::create("LabelTTF 金币 x 3", "Thonburi", 28.0f);
    legacy->setColor(engine::Color3B(20, 120, 20));
    // Positioned without placeAt(), so the wrapper keeps its own default anchor and this point
    // need not be its lower left corner.
    legacy->setPosition(220.0f, 150.0f);
    Label* atlasShadow = Label::createWithTTF("Coins 金币", testsupport::kGameFontFile, 36.0f);
    ASSERT_NE(atlasShadow, nullptr);
    atlasShadow->setTextColor(Color4B(255, 230, 80, 255));
    atlasShadow->enableShadow(Color4B(80, 0, 0, 200), engine::Size(3, -3));
    placeAt(atlasShadow, 500.0f, 140.0f);
    // The element type is spelled out because the list mixes Label and LabelTTF pointers, from
    // which the compiler could not deduce a common type.
    for (engine::Node* node : std::vector<engine::Node*>{title, outlined, wrapped, legacy, atlasShadow}) {
        root->addChild(node);
    }
    clear(0, 0, 0);
    renderFrame(root);
    expectMatchesGolden("text_system_font_effects", 2);
}

} // namespace
