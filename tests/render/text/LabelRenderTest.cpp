/*
 * Draws labels through the shared fixture and checks them at three depths: the state of the label,
 * the quads in its texture atlases and the pixels read back from the window. Most tests build a
 * label from the game font or the fixture's bitmap font, place it, render it on black and then
 * look at the batch counts or the lit pixels. Layout is put off until a size is asked for or the
 * label is visited, so tests that read letters or quads without rendering often call
 * getContentSize() first. The last tests compare a mixed scene with a stored image and run the
 * game's own word list through the bundled font.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/EventCustom.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"
#include "tests/render/text/LabelFixture.h"
#include "tests/support/GameFont.h"

namespace {

using engine::Label;
using engine::TTFConfig;
using testsupport::kGameFontFile;

// Adds pixel measuring and game font helpers to the fixture, which supplies the renderer, the
// director, the log check and the bitmap font labels.
class LabelRenderTest : public texttest::LabelFixture {
protected:
    // The label's box in window pixels, with the lit pixels counted inside and outside.
    struct Lit {
        int inside = 0;
        int outside = 0;
        // The maxima are taken over lit pixels of the whole frame, so they describe the label only
        // when nothing else is drawn with it.
        int maxRed = 0;
        int maxGreen = 0;
    };
    // Reads the frame once and sorts its lit pixels by the label's bounding box. That box is in
    // the parent's coordinates, so it matches window pixels only while the parents are neither
    // moved nor scaled, as with the plain panel used below.
    Lit litPixels(const Label& label) const
    {
        const engine::Rect box = label.getBoundingBox();
        const std::vector<uint8_t> frame = readRegion(0, 0, 850, 510);
        Lit lit;
        for (int y = 0; y < 510; ++y) {
            for (int x = 0; x < 850; ++x) {
                // Rows are 850 pixels of four bytes each: pixel (200, 150) starts at (150 * 850 +
                // 200) * 4 = 510800.
                const uint8_t* pixel = &frame[(static_cast<size_t>(y) * 850 + x) * 4];
                // A pixel is dark only if all three channels are below 24, so pure red text counts
                // as lit although its green and blue are zero.
                if (pixel[0] < 24 && pixel[1] < 24 && pixel[2] < 24) {
                    continue;
                }
                // The test allows one extra pixel on the low sides and includes the high edges: a
                // box from x = 200 to 230 accepts 199 up to 230. Glyph edges that fall between
                // pixels are thus not counted as outside.
                const bool in =
                    x >= box.getMinX() - 1 && x <= box.getMaxX() && y >= box.getMinY() - 1 && y <= box.getMaxY();
                (in ? lit.inside : lit.outside) += 1;
                lit.maxRed = std::max<int>(lit.maxRed, pixel[0]);
                lit.maxGreen = std::max<int>(lit.maxGreen, pixel[1]);
            }
        }
        return lit;
    }

    // Returns null after reporting a failure, because the fatal ASSERT macros cannot be used in a
    // function that returns a value. Callers that go on to use the label should therefore assert
    // on it themselves.
    static Label* gameLabel(const std::string& text, float size = 24.0f)
    {
        Label* label = Label::createWithTTF(text, kGameFontFile, size);
        EXPECT_NE(label, nullptr) << "the game font is missing";
        return label;
    }

    // With a zero anchor the position is the corner with the smallest x and y, so the bounding box
    // begins exactly at the given point.
    static void placeAt(Label* label, float x, float y)
    {
        label->setAnchorPoint(engine::Vec2::ZERO);
        label->setPosition(x, y);
    }
};

// Runs one table of TrueType configurations, then a bitmap font label, and compares each label's
// program by pointer with the one held in the program cache.
TEST_F(LabelRenderTest, EachKindDrawsWithItsProgram)
{
    engine::GLProgramCache* programs = engine::GLProgramCache::getInstance();
    const struct {
        const char* what;
        TTFConfig config;
        const char* program;
        bool effectUniform;
    } cases[] = {
        {"plain", TTFConfig(kGameFontFile, 20), "ShaderLabelNormal", false},
        {"distance field", TTFConfig(kGameFontFile, 20, engine::GlyphCollection::DYNAMIC, nullptr, true),
            "ShaderLabelDFNormal", false},
        {"outlined", TTFConfig(kGameFontFile, 20, engine::GlyphCollection::DYNAMIC, nullptr, false, 2),
            "ShaderLabelOutline", true},
    };
    // A new label for each row keeps the program or uniforms of one kind from carrying over into
    // the next.
    for (const auto& c : cases) {
        Label* label = Label::create();
        ASSERT_TRUE(label->setTTFConfig(c.config)) << c.what;
        EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
        EXPECT_EQ(label->getGLProgram(), programs->getGLProgram(c.program)) << c.what;
        EXPECT_GE(label->getTextColorUniform(), 0) << c.what;
        // A uniform location is negative when the program has no such uniform, so the comparison
        // turns the location into a yes or no. Of the three kinds here only the outlined one needs
        // a second colour.
        EXPECT_EQ(label->getEffectColorUniform() >= 0, c.effectUniform) << c.what;
    }
    Label* outlined = Label::create();
    // Row 2 is the outlined configuration. Setting it is enough to make the effect type OUTLINE,
    // with no call to enableOutline().
    ASSERT_TRUE(outlined->setTTFConfig(cases[2].config));
    EXPECT_EQ(outlined->getLabelEffectType(), engine::LabelEffect::OUTLINE);
    EXPECT_FALSE(outlined->getTTFConfig().distanceFieldEnabled);

    Label* bitmap = Label::create();
    ASSERT_TRUE(bitmap->setBMFontFilePath(layoutFont()));
    EXPECT_EQ(bitmap->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_EQ(bitmap->getGLProgram(), programs->getGLProgram("ShaderPositionTextureColor"));
    // Bitmap font text has no colour uniform; its colour travels in the vertices of the quads
    // instead.
    EXPECT_LT(bitmap->getTextColorUniform(), 0);
}

// A distance field label hides the factor between its atlas and the requested font size. The
// qualified Node::getScaleX() call skips the label's override and shows the real scale: at size 25
// the factor is 0.5, so setScale(2) stores 2 * 0.5 = 1 in the node while the label's own getters
// still answer 2.
TEST_F(LabelRenderTest, DistanceFieldLabelsScaleTheirAtlas)
{
    Label* label = Label::create();
    ASSERT_TRUE(label->setTTFConfig(TTFConfig(kGameFontFile, 25, engine::GlyphCollection::DYNAMIC, nullptr, true)));
    EXPECT_FLOAT_EQ(label->Node::getScaleX(), 0.5f);
    label->setScale(2.0f);
    EXPECT_FLOAT_EQ(label->Node::getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 2.0f);
}

// Covers two ways to fail: the factory gives no label at all for a missing TrueType file, while an
// existing label that is refused a bitmap font gives up its atlas and falls back to the system
// font.
TEST_F(LabelRenderTest, FontsThatCannotBeHadLeaveASystemFontLabel)
{
    EXPECT_EQ(Label::createWithTTF("x", "fonts/none.ttf", 20), nullptr);
    EXPECT_TRUE(logged("fonts/none.ttf"));

    Label* label = gameLabel("ab");
    ASSERT_NE(label, nullptr);
    // The label had a working TrueType font before this call, so the failed change does not bring
    // the old font back. The checks below describe the state a caller finds after a false result.
    EXPECT_FALSE(label->setBMFontFilePath("none.fnt"));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(label->getString(), "ab") << "the text stays";
    EXPECT_TRUE(logged("none.fnt"));
    EXPECT_EQ(label->getLetter(0), nullptr);
}

// Checks one short label from end to end: its pixels, its box and the number of vertices sent.
// Each quad is drawn as two triangles of three vertices, so two letters make 2 * 6 = 12.
TEST_F(LabelRenderTest, WhiteTextLightsPixelsOnlyInsideItsBox)
{
    Label* label = gameLabel("Hi");
    ASSERT_NE(label, nullptr);
    placeAt(label, 200.0f, 150.0f);
    renderOnBlack(label);
    const Lit lit = litPixels(*label);
    EXPECT_GT(lit.inside, 60);
    EXPECT_EQ(lit.outside, 0);
    EXPECT_GT(lit.maxRed, 200);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 12u) << "two letters, two quads";
}

// The first part checks that the text colour alone decides the channels, the second that opacity
// set on a parent multiplies into the letters for TrueType and bitmap fonts alike.
TEST_F(LabelRenderTest, TextColourAndNodeOpacityReachThePixels)
{
    Label* red = gameLabel("Hi", 32.0f);
    ASSERT_NE(red, nullptr);
    placeAt(red, 100.0f, 100.0f);
    red->setTextColor(engine::Color4B::RED);
    renderOnBlack(red);
    Lit lit = litPixels(*red);
    EXPECT_GT(lit.maxRed, 200);
    EXPECT_LT(lit.maxGreen, 10);

    // A fading parent halves the text of both kinds of atlas.
    for (const bool bitmap : {false, true}) {
        engine::Node* panel = engine::Node::create();
        // Without cascading, the panel's opacity would stay with the panel and the label's
        // displayed opacity would remain 255.
        panel->setCascadeOpacityEnabled(true);
        Label* label = bitmap ? bitmapLabel("HI") : gameLabel("HI", 32.0f);
        ASSERT_NE(label, nullptr);
        placeAt(label, 100.0f, 100.0f);
        panel->addChild(label);
        panel->setOpacity(128);
        EXPECT_EQ(label->getDisplayedOpacity(), 128);
        renderOnBlack(panel);
        lit = litPixels(*label);
        // White text at opacity 128 over black gives 255 * 128 / 255 = 128 in the red channel. The
        // brightest pixel is used because pixels at the edge of a glyph are covered only in part.
        EXPECT_NEAR(lit.maxRed, 128, 8) << (bitmap ? "bitmap font" : "TrueType");
        EXPECT_EQ(lit.outside, 0);
    }
}

// Checks the vertex colours directly, without rendering. With RGB modification on, the colour is
// multiplied by the opacity before it is stored: 255 becomes 128, 100 * 128 / 255 = 50.2 becomes
// 50, and 0 stays 0.
TEST_F(LabelRenderTest, ColoursAndOpacityRewriteTheQuads)
{
    Label* label = bitmapLabel("ab");
    label->setOpacityModifyRGB(true);
    label->setColor(engine::Color3B(255, 100, 0));
    label->setOpacity(128);
    // The pointer is kept and read again after the switch below, which works because a colour
    // change rewrites the quads in place and leaves the array where it is.
    const engine::TexturedQuad* quads = label->getTextureAtlas()->getQuads();
    for (int i = 0; i < 2; ++i) {
        const engine::Color4B& c = quads[i].tr.colors;
        EXPECT_EQ(c.r, 128);
        EXPECT_EQ(c.g, 50);
        EXPECT_EQ(c.b, 0);
        EXPECT_EQ(c.a, 128);
        EXPECT_EQ(quads[i].bl.colors, c);
    }
    // Turning the modification off rewrites the quads at once: the full colour returns and the
    // opacity is left in alpha alone.
    label->setOpacityModifyRGB(false);
    EXPECT_EQ(quads[0].tl.colors, engine::Color4B(255, 100, 0, 128));
}

TEST_F(LabelRenderTest, EachLettersQuadIsTheOneALetterSpriteWouldWrite)
{
    // A sprite of the letter's rectangle hanging from its position (anchor top-left) is
    // how letters were once laid into the atlas; the quads must not have moved by a bit.
    for (Label* label : {gameLabel("Ag,1 Wy|", 27.0f), bitmapLabel("abc defg")}) {
        ASSERT_NE(label, nullptr);
        label->setDimensions(70, 0); // wrapped, so letters sit on more than one line
        label->getContentSize(); // lays the text out
        const std::vector<engine::SpriteBatchNode*>& pages = label->getBatchNodes();
        int compared = 0;
        // Letters of one label can be spread over several atlas pages, each with its own batch
        // node, so the reference batch is built anew from each page's texture.
        for (size_t page = 0; page < pages.size(); ++page) {
            engine::TextureAtlas* atlas = pages[page]->getTextureAtlas();
            engine::SpriteBatchNode* reference = engine::SpriteBatchNode::createWithTexture(atlas->getTexture());
            engine::Sprite* letter = engine::Sprite::create();
            letter->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            for (int i = 0; i < label->getLimitShowCount(); ++i) {
                const Label::LetterInfo& info = label->getLettersInfo()[static_cast<size_t>(i)];
                // Letters without a usable definition have no quad to compare, and those of other
                // pages are met when the outer loop reaches their page. Validity is tested first,
                // so the page number of an invalid definition is not looked at.
                if (!info.def.valid || static_cast<size_t>(info.def.page) != page) {
                    continue;
                }
                const engine::Rect rect(info.def.u, info.def.v, info.def.width, info.def.height);
                letter->setBatchNode(reference);
                letter->setTextureRect(rect, false, rect.size);
                letter->setPosition(info.position);
                // Taken before the insertion, the count is the index at which the new quad will
                // land. It runs separately from the label's own atlasIndex, which is used below to
                // find the matching quad.
                const ssize_t at = reference->getTextureAtlas()->getTotalQuads();
                reference->insertQuadFromSprite(letter, at);
                // This reference is fetched again for each letter, after the insertion, since an
                // insertion may move the array when the atlas has to grow.
                const engine::TexturedQuad& want = reference->getTextureAtlas()->getQuads()[at];
                const engine::TexturedQuad& got = atlas->getQuads()[info.atlasIndex];
                for (const auto& [w, g] : {std::pair{&want.bl, &got.bl}, std::pair{&want.br, &got.br},
                         std::pair{&want.tl, &got.tl}, std::pair{&want.tr, &got.tr}}) {
                    // Positions and texture coordinates are compared for exact equality, not
                    // nearness, so a change in the order of the floating point steps can already
                    // make this fail.
                    EXPECT_EQ(g->vertices, w->vertices) << "letter " << i;
                    EXPECT_EQ(g->texCoords.u, w->texCoords.u) << "letter " << i;
                    EXPECT_EQ(g->texCoords.v, w->texCoords.v) << "letter " << i;
                }
                ++compared;
            }
        }
        // Guards against passing with nothing compared. Both texts have seven characters besides
        // the space, so six leaves room for one that is skipped.
        EXPECT_GE(compared, 6);
    }
}

// Checks that a label sends one draw for each atlas page it uses, however many letters lie on that
// page, and that the quads of its pages add up to the letters of the text.
TEST_F(LabelRenderTest, OneCommandPerLabelAndOneDrawPerPage)
{
    // Letters at 90 pixels fill more than one 512 x 512 page.
    std::u16string many;
    // Takes 60 characters in a row, U+4E00 to U+4E3B. They are all different, so each needs a
    // glyph of its own in the atlas and the pages fill up.
    for (char16_t unit = u'\u4e00'; unit < u'\u4e00' + 60; ++unit) {
        many += unit;
    }
    std::string text;
    ASSERT_TRUE(engine::UnicodeUtils::UTF16ToUTF8(many, text));
    Label* big = gameLabel(text, 90.0f);
    ASSERT_NE(big, nullptr);
    big->setDimensions(800, 0);
    placeAt(big, 0.0f, 0.0f);
    // At full size the wrapped block would be 800 wide and taller than the 510 pixel window. A
    // tenth of that keeps it small and clear of the second label at x = 600, while the glyphs in
    // the atlas stay at 90 pixels.
    big->setScale(0.1f);
    Label* small = bitmapLabel("ab");
    placeAt(small, 600.0f, 400.0f);
    engine::Node* root = engine::Node::create();
    root->addChild(big);
    root->addChild(small);
    renderOnBlack(root);

    const size_t pages = big->getFontAtlas()->getPageCount();
    // With a single page the checks below could not tell one draw per page from one draw per
    // label, so the test stops here if the text did not overflow.
    ASSERT_GE(pages, 2u);
    EXPECT_EQ(big->getBatchNodes().size(), pages);
    // The extra draw belongs to the bitmap label, whose texture differs: two pages for the big
    // label would make three draws.
    EXPECT_EQ(renderer->getDrawnBatches(), pages + 1);
    ssize_t quads = 0;
    for (engine::SpriteBatchNode* batch : big->getBatchNodes()) {
        quads += batch->getTextureAtlas()->getTotalQuads();
    }
    EXPECT_EQ(quads, 60) << "one quad per letter";
    EXPECT_FALSE(logged("can't find letter"));
}

TEST_F(LabelRenderTest, PlainLabelsOfOneAtlasPageDrawTogetherEachInItsColour)
{
    // Twenty labels of one font in three text colours, one of them faded, then one
    // with an outline and one with a shadow, which draw by themselves.
    const engine::Color4B colours[] = {engine::Color4B::RED, engine::Color4B::GREEN, engine::Color4B::WHITE};
    engine::Node* root = engine::Node::create();
    std::vector<Label*> plain;
    for (int i = 0; i < 20; ++i) {
        Label* label = gameLabel("Hi " + std::to_string(i), 24.0f);
        ASSERT_NE(label, nullptr);
        // Lays the labels out five to a row, 160 apart, with rows 60 apart: label 7 is in column 2
        // of row 1, at (10 + 320, 20 + 60) = (330, 80).
        placeAt(label, static_cast<float>(10 + (i % 5) * 160), static_cast<float>(20 + (i / 5) * 60));
        label->setTextColor(colours[i % 3]);
        root->addChild(label);
        plain.push_back(label);
    }
    // Label 5 is white, since 5 % 3 = 2, so its fade shows in red and green alike. It must still
    // join the single batch with the others.
    plain[5]->setOpacity(128);
    renderOnBlack(root);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    const std::vector<uint8_t> frame = readRegion(0, 0, 850, 510);
    // Labels 0, 1 and 2 cover the three colours and 5 the fade. litPixels() would not do here, as
    // its maxima would mix all twenty labels.
    for (int i : {0, 1, 2, 5}) {
        // The brightest red and green inside the label's own box.
        const engine::Rect box = plain[static_cast<size_t>(i)]->getBoundingBox();
        int lit = 0;
        int maxRed = 0;
        int maxGreen = 0;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y) {
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
                const uint8_t* pixel = &frame[(static_cast<size_t>(y) * 850 + x) * 4];
                lit += pixel[0] > 24 || pixel[1] > 24 ? 1 : 0;
                maxRed = std::max<int>(maxRed, pixel[0]);
                maxGreen = std::max<int>(maxGreen, pixel[1]);
            }
        }
        EXPECT_GT(lit, 60) << i;
        const engine::Color4B& c = colours[i % 3];
        // The expected channel is the text colour scaled by opacity: for the faded white label 255
        // * 128 / 255 = 128, for label 0, which is red, 255 in red and 0 in green.
        const int full = i == 5 ? 128 : 255;
        EXPECT_NEAR(maxRed, c.r * full / 255, 8) << i;
        EXPECT_NEAR(maxGreen, c.g * full / 255, 8) << i;
    }

    Label* outlined = Label::create();
    ASSERT_TRUE(
        outlined->setTTFConfig(TTFConfig(kGameFontFile, 24, engine::GlyphCollection::DYNAMIC, nullptr, false, 2)));
    outlined->setString("Out");
    placeAt(outlined, 10.0f, 400.0f);
    root->addChild(outlined);
    Label* shadowed = gameLabel("Shade", 24.0f);
    placeAt(shadowed, 300.0f, 400.0f);
    shadowed->enableShadow(engine::Color4B::BLACK, engine::Size(2.0f, -2.0f), 0);
    root->addChild(shadowed);
    renderOnBlack(root);
    // The plain ones together, the outlined one, the shadowed one's shadow and letters.
    EXPECT_EQ(renderer->getDrawnBatches(), 4u);
}

// The hidden label has text and the empty one is visible, so each is skipped for a different
// reason. Nothing here asks for their size, because that could start a layout by itself and spoil
// the counts.
TEST_F(LabelRenderTest, InvisibleOrEmptyLabelsQueueNothing)
{
    texttest::CountingLabel* hidden = texttest::CountingLabel::create();
    ASSERT_TRUE(hidden->setBMFontFilePath(layoutFont()));
    hidden->setString("ab");
    hidden->setVisible(false);
    texttest::CountingLabel* empty = texttest::CountingLabel::create();
    ASSERT_TRUE(empty->setBMFontFilePath(layoutFont()));
    engine::Node* root = engine::Node::create();
    root->addChild(hidden);
    root->addChild(empty);
    renderOnBlack(root);
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
    EXPECT_EQ(hidden->layouts, 0);
    EXPECT_EQ(empty->layouts, 0);
}

// Follows a letter sprite through its life: made on request, moved by the caller, then dropped or
// put back when the text changes. A letter's sprite is a child of the label whose tag is the
// letter's index.
TEST_F(LabelRenderTest, LettersAreHandedOutAsSpritesOverTheirQuads)
{
    Label* system = Label::create();
    system->setString("abc");
    EXPECT_EQ(system->getLetter(0), nullptr) << "a system-font label has no letters";

    Label* label = bitmapLabel("abcdefg");
    EXPECT_EQ(label->getLetter(7), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    engine::Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(label->getLetter(1), b);
    // Letters of this font are 10 wide, so the second one spans x = 10 to 20 and its centre is at
    // 15.
    EXPECT_EQ(b->getPosition(), engine::Vec2(15.0f, 12.0f)) << "the letter's centre";

    const int index = label->getLettersInfo()[1].atlasIndex;
    const float left = label->getTextureAtlas()->getQuads()[index].bl.vertices.x;
    // The caller moves only the sprite. The quad is read after a render, by which time the offset
    // of 30 must have reached the label's atlas.
    b->setPosition(b->getPosition() + engine::Vec2(30.0f, 0.0f));
    renderOnBlack(label);
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->getQuads()[index].bl.vertices.x, left + 30.0f);

    // Makes a sprite for an index that the next, shorter text no longer has, so there is something
    // to remove.
    ASSERT_NE(label->getLetter(5), nullptr);
    label->setString("xyz");
    // Forces the layout of "xyz" now. Index 5 is then past the end and loses its sprite, while
    // index 1 keeps the same sprite object, moved back from x = 45 to 15.
    label->getContentSize();
    EXPECT_EQ(label->getChildByTag(5), nullptr) << "its letter is gone";
    ASSERT_EQ(label->getChildByTag(1), b);
    EXPECT_EQ(b->getPosition(), engine::Vec2(15.0f, 12.0f)) << "back on the new layout";
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 3);
}

TEST_F(LabelRenderTest, ChildrenWithATagAreRefused)
{
    Label* label = bitmapLabel("ab");
    engine::Node* child = engine::Node::create();
    // Tags of a label's children serve as letter indices, so a foreign child with tag 7 could be
    // mistaken for letter 7. The refused node is left without a parent and can be added again
    // without a tag.
    label->addChild(child, 0, 7);
    EXPECT_EQ(label->getChildByTag(7), nullptr);
    EXPECT_EQ(child->getParent(), nullptr);
    label->addChild(child);
    EXPECT_EQ(child->getParent(), label);
}

// A purge event names the atlas that was emptied in its user data. A label acts only if that is
// its own atlas: it drops its letter sprites and lays the text out again, for glyph positions in
// the old pages no longer hold.
TEST_F(LabelRenderTest, AtlasPurgeLaysTheLettersOutAgain)
{
    // Labels that never take a TrueType font never hear of a purge.
    Label::createWithSystemFont("abc", "Thonburi", 20.0f);
    Label::create()->setString("abc");
    EXPECT_FALSE(director->getEventDispatcher()->hasEventListener(engine::FontAtlas::CMD_PURGE_FONTATLAS));

    // Made TrueType at once, or a system-font label given a TrueType font later.
    const auto laterTrueType = [] {
        // Copies the label's present configuration and changes only file and size, so the same
        // object turns from a system font label into a TrueType one and has to start listening at
        // that point.
        Label* label = Label::createWithSystemFont("abc", "Thonburi", 20.0f);
        engine::TTFConfig config = label->getTTFConfig();
        config.fontFilePath = kGameFontFile;
        config.fontSize = 24;
        EXPECT_TRUE(label->setTTFConfig(config));
        return label;
    };
    // Scene-graph listeners hear events while their node is in the running scene.
    director->getEventDispatcher()->setEnabled(true);
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    // No main loop runs here, so the pending scene is made the running one by hand before any
    // label is added to it.
    director->setNextScene();
    for (Label* label : {gameLabel("abc"), laterTrueType()}) {
        ASSERT_NE(label, nullptr);
        label->getContentSize();
        // Creates the sprite with tag 0, whose presence or absence then shows whether the label
        // reacted to an event.
        ASSERT_NE(label->getLetter(0), nullptr);
        scene->addChild(label);
        engine::EventCustom purge(engine::FontAtlas::CMD_PURGE_FONTATLAS);
        engine::EventCustom other(engine::FontAtlas::CMD_PURGE_FONTATLAS);
        // This event carries no atlas and must be ignored. It goes first because the matching
        // purge removes the sprite that both checks look for.
        director->getEventDispatcher()->dispatchEvent(&other);
        EXPECT_NE(label->getChildByTag(0), nullptr) << "another atlas's purge";
        purge.setUserData(label->getFontAtlas());
        director->getEventDispatcher()->dispatchEvent(&purge);
        EXPECT_EQ(label->getChildByTag(0), nullptr);
        EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 3);
        // Taken out of the scene so that the next label receives its events alone.
        scene->removeChild(label);
    }
}

TEST_F(LabelRenderTest, LatinAndChineseLabelsMatchTheirGolden)
{
    engine::Node* root = engine::LayerColor::create(engine::Color4B(250, 214, 160, 255));
    // Adds a label by its top left corner. An assertion that fails in here ends only the lambda,
    // and the test carries on after the call.
    const auto add = [root](Label* label, float x, float y, const engine::Color4B& colour) {
        ASSERT_NE(label, nullptr);
        placeAt(label, x, y);
        // Must follow placeAt(), which sets the anchor to zero. With the anchor at the top, y
        // names the upper edge and wrapped text grows downward from it.
        label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        label->setTextColor(colour);
        root->addChild(label);
    };
    add(gameLabel("火锅小掌柜", 48.0f), 30.0f, 495.0f, engine::Color4B(150, 40, 20, 255));
    add(gameLabel("Level 12   Coins: 3,450   AVAWAY", 24.0f), 30.0f, 430.0f, engine::Color4B(60, 30, 10, 255));
    add(Label::createWithTTF("连接超时，请检查网络。获取数据失败，用户名或密码不正确，请稍后再试。", kGameFontFile,
            22.0f, engine::Size(260.0f, 0.0f), engine::TextHAlignment::CENTER),
        30.0f, 380.0f, engine::Color4B(40, 40, 120, 255));
    add(Label::createWithTTF("The quick brown fox jumps over the lazy dog, then orders a hot pot.", kGameFontFile,
            20.0f, engine::Size(300.0f, 0.0f), engine::TextHAlignment::RIGHT),
        320.0f, 380.0f, engine::Color4B(20, 80, 20, 255));
    Label* outlined = Label::create();
    ASSERT_TRUE(
        outlined->setTTFConfig(TTFConfig(kGameFontFile, 36, engine::GlyphCollection::DYNAMIC, nullptr, false, 2)));
    outlined->setString("描边 Outline");
    add(outlined, 420.0f, 230.0f, engine::Color4B::WHITE);
    Label* faded = gameLabel("半透明 Faded", 28.0f);
    add(faded, 30.0f, 230.0f, engine::Color4B::BLACK);
    faded->setOpacity(128);
    clear(0, 0, 0);
    renderFrame(root);
    expectMatchesGolden("text_labels_latin_chinese", 2);
}

TEST_F(LabelRenderTest, TheGamesChineseTextsRenderWithTheBundledFont)
{
    const std::string table = engine::FileUtils::getInstance()->getStringFromFile("xml/words.xml");
    std::vector<std::string> texts;
    const std::string key = "name=\"";
    // Collects the quoted values by plain text search. For name="ab" found at 0, the key is 6
    // long, so the value starts at 6, the closing quote is at 8 and substr(6, 2) gives "ab". The
    // next search starts from the value, so the loop moves forward each time. Character entities
    // are not decoded.
    for (size_t at = table.find(key); at != std::string::npos; at = table.find(key, at)) {
        at += key.size();
        const size_t end = table.find('"', at);
        ASSERT_NE(end, std::string::npos);
        texts.push_back(table.substr(at, end - at));
    }
    // Keeps an unreadable or nearly empty table from passing, since the loop below would then
    // check little or nothing.
    ASSERT_GT(texts.size(), 50u);
    for (const std::string& text : texts) {
        Label* label = gameLabel(text);
        ASSERT_NE(label, nullptr);
        // Asking for the width lays the text out, and that is when missing characters are logged.
        // The log check after the loop depends on this call for each text. An empty value would
        // fail here.
        EXPECT_GT(label->getContentSize().width, 0.0f) << text;
    }
    EXPECT_FALSE(logged("can't find letter")) << "every character of the texts is in the font";

    Label* shown = gameLabel("火锅小掌柜");
    placeAt(shown, 300.0f, 250.0f);
    renderOnBlack(shown);
    const Lit lit = litPixels(*shown);
    EXPECT_GT(lit.inside, 200);
    EXPECT_EQ(lit.outside, 0);
}

} // namespace
