/*
 * Puts buttons through image loads, touches and state changes in a rendered scene, then checks
 * both what their getters report and which pixels come out. Most images are of one solid colour,
 * so a single pixel tells which look is showing. A typical test places a button at (200, 200),
 * touches it or calls a setter, renders, and only then reads pixels, because they show the last
 * rendered frame. Some tests deal with renderer nodes and images that the button makes on demand:
 * they count its protected children, or run the same steps on two buttons and compare the results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Widget;
using Phase = engine::EventTouch::Phase;
using widgetrender::rgbNear;

// The normal image is blue, the pressed one green, the disabled one grey; "frame.png"
// is a 30 x 30 image with a red 10-point border around a white centre.
class ButtonTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        writePng("normal.png", 64, 32, widgetrender::solidImage(64, 32, 0, 0, 255));
        writePng("pressed.png", 64, 32, widgetrender::solidImage(64, 32, 0, 255, 0));
        writePng("disabled.png", 64, 32, widgetrender::solidImage(64, 32, 128, 128, 128));
        writePng("small.png", 16, 8, widgetrender::solidImage(16, 8, 255, 255, 0));
        writePng("frame.png", 30, 30, widgetrender::makeImage(30, 30, [](int x, int y) -> std::array<uint8_t, 4> {
            // Indices 10 to 19 stay white on both axes, a centre of 10 x 10. The picture is the
            // same upside down, so row order plays no part in the checks.
            const bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
            return border ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{255, 255, 255, 255};
        }));
    }

    // A button centred at (200, 200).
    Button* place(Button* button)
    {
        button->setPosition(Vec2(200, 200));
        scene->addChild(button);
        return button;
    }

    static Vec2 scaleOf(engine::Node* node) { return Vec2(node->getScaleX(), node->getScaleY()); }

    // The whole PNG as a sprite frame named after it.
    static void addFrame(const std::string& file)
    {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
        // The assertion returns from this helper only. The calling test goes on, with the failure
        // recorded and no frame added.
        ASSERT_NE(texture, nullptr);
        const Size size = texture->getContentSize();
        // The key is the file name with ".frame" added, so normal.png is loaded as a frame under
        // "normal.png.frame" and cannot be taken for the file itself.
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(engine::SpriteFrame::createWithTexture(texture,
                                                                    Rect(0, 0, size.width, size.height)),
            file + ".frame");
    }

    // The order is fixed, as callers pair two buttons' nodes by index. The call also has an
    // effect: a getter makes its node if the button has none yet, so afterwards all four exist.
    static std::vector<engine::Node*> nodesOf(Button* button)
    {
        return {button->getNormalRenderer(), button->getPressedRenderer(), button->getDisabledRenderer(),
            button->getTitleRenderer()};
    }

    // One step applied to two buttons alike.
    struct Step {
        // Shown in the failure trace, where it names the last step of the prefix that was run.
        const char* name;
        std::function<void(Button*)> act;
    };

    // For each prefix of the steps, two buttons made by make go through it: one asked for
    // its nodes after every step, as if each were made at once, the other only at the
    // end. Their nodes end alike and both draw alike (at (200, 200) and (500, 200)).
    void expectNodesMadeLateMatchNodesMadeAtOnce(const std::function<Button*()>& make, const std::vector<Step>& steps)
    {
        // Each round starts from two fresh buttons and runs one step more than the round before:
        // step 0, then 0 and 1, then 0 to 2. That way late has its nodes made from every state
        // along the way, not just from the final one.
        for (size_t last = 0; last < steps.size(); ++last) {
            SCOPED_TRACE(steps[last].name);
            scene->removeAllChildren();
            Button* early = place(make());
            // All four nodes exist before the first step, so each step reaches early's nodes
            // directly.
            nodesOf(early);
            Button* late = make();
            late->setPosition(Vec2(500, 200));
            scene->addChild(late);
            for (size_t i = 0; i <= last; ++i) {
                steps[i].act(early);
                nodesOf(early);
                // No nodesOf call for late here: asking would make its nodes and remove the
                // difference under test.
                steps[i].act(late);
            }
            // This frame is drawn while late still lacks the nodes it has not needed, so the
            // request that follows has to rebuild them from stored state alone.
            renderScene();
            const std::vector<engine::Node*> made = nodesOf(late);
            // A node made now is fitted at the next frame, as one made earlier was then.
            renderScene();
            const std::vector<engine::Node*> expected = nodesOf(early);
            for (size_t n = 0; n < expected.size(); ++n) {
                SCOPED_TRACE(n);
                // typeid on the dereferenced pointers compares the classes of the actual objects,
                // so a plain sprite in place of a nine-slice one is caught even though both are
                // held as Node pointers.
                EXPECT_EQ(typeid(*made[n]), typeid(*expected[n]));
                EXPECT_EQ(made[n]->isVisible(), expected[n]->isVisible());
                EXPECT_TRUE(scaleOf(made[n]).equals(scaleOf(expected[n])));
                EXPECT_TRUE(made[n]->getPosition().equals(expected[n]->getPosition()));
                EXPECT_TRUE(made[n]->getContentSize().equals(expected[n]->getContentSize()));
                EXPECT_EQ(made[n]->getDisplayedColor(), expected[n]->getDisplayedColor());
                EXPECT_EQ(made[n]->getDisplayedOpacity(), expected[n]->getDisplayedOpacity());
            }
            // A grid of 40 x 20 points, 3 apart, from (140, 170) to (257, 227). It reaches past
            // the 90 x 40 buttons the callers build, so stray drawing around them is compared too.
            // Adding 300 to x gives the matching point on late, centred at 500.
            for (int y = 170; y < 230; y += 3) {
                for (int x = 140; x < 260; x += 3) {
                    const auto a = pixelAtGL(x, y);
                    // Fatal on purpose of brevity: the first differing point ends the helper,
                    // where a plain expectation could report up to 800 of them. Later prefixes are
                    // then not run.
                    ASSERT_TRUE(rgbNear(pixelAtGL(x + 300, y), a[0], a[1], a[2])) << "at " << x << "," << y;
                }
            }
        }
    }

    // The box around the pixels near the colour within the rectangle (GL coordinates).
    struct Ink {
        int count = 0;
        // The box starts inside out, left at 1048576 and right at -1, so the first matching pixel
        // sets all four sides. With no match it stays that way, so check count before using the
        // sides.
        int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
        int leftHalf = 0;
    };
    Ink findInk(int x0, int y0, int width, int height, int r, int g, int b)
    {
        Ink ink;
        for (int y = y0; y < y0 + height; ++y) {
            for (int x = x0; x < x0 + width; ++x) {
                if (!rgbNear(pixelAtGL(x, y), r, g, b, 60)) {
                    continue;
                }
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
                // The half is that of the searched rectangle, not of the ink: with x0 = 200 and
                // width 200, pixels with x below 300 are counted.
                ink.leftHalf += x < x0 + width / 2 ? 1 : 0;
            }
        }
        return ink;
    }
};

TEST_F(ButtonTest, NormalImageSizesTheButtonAndAPressBumpsItsScale)
{
    Button* button = place(Button::create("normal.png"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->getContentSize().equals(Size(64, 32)));
    // Pressed and disabled images never size the button.
    button->loadTextureDisabled("small.png");
    EXPECT_TRUE(button->getContentSize().equals(Size(64, 32)));

    // Both rounds use the same button, so the stretched one starts from what the first press and
    // release left behind.
    for (const bool stretched : {false, true}) {
        SCOPED_TRACE(stretched ? "stretched" : "own size");
        if (stretched) {
            button->ignoreContentAdaptWithSize(false);
            button->setContentSize(Size(128, 48));
        }
        renderScene();
        const Vec2 before = scaleOf(button->getNormalRenderer());
        // The renderer is scaled from image size to button size: 128 / 64 = 2 and 48 / 32 = 1.5.
        EXPECT_TRUE(before.equals(stretched ? Vec2(2.0f, 1.5f) : Vec2(1.0f, 1.0f)));
        touch(Phase::BEGAN, 200, 200);
        // The bump is added to the scale, not multiplied in: 2.0 becomes 2.1 and 1.5 becomes 1.6.
        // It stands in for a pressed image, which this button does not have.
        EXPECT_TRUE(scaleOf(button->getNormalRenderer()).equals(Vec2(before.x + 0.1f, before.y + 0.1f)));
        EXPECT_TRUE(button->getNormalRenderer()->isVisible());
        touch(Phase::ENDED, 200, 200);
        EXPECT_EQ(scaleOf(button->getNormalRenderer()), before);
    }
    // The press shows on screen: 128 x 48 grows to 134.4 x 52.8 around the centre.
    touch(Phase::BEGAN, 200, 200);
    renderScene();
    // Pressed, the width is 64 * 2.1 = 134.4, so the right edge moves from 264 to 267.2. The pixel
    // at 266 is therefore blue during the press and background after it.
    EXPECT_TRUE(rgbNear(pixelAtGL(200 + 66, 200), 0, 0, 255));
    touch(Phase::ENDED, 200, 200);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(200 + 66, 200), 0, 0, 0));
}

TEST_F(ButtonTest, NineSliceButtonTurnsGreyWhilePressed)
{
    Button* button = place(Button::create("frame.png"));
    button->setScale9Enabled(true);
    button->setContentSize(Size(90, 60));
    button->setColor(Color3B(255, 255, 128));
    renderScene();
    // The tint multiplies each channel: the white centre takes the tint itself, while the red
    // border keeps (255, 0, 0), as it has no green or blue to scale.
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 255, 255, 128));
    EXPECT_TRUE(rgbNear(pixelAtGL(200 - 42, 200), 255, 0, 0));

    touch(Phase::BEGAN, 200, 200);
    renderScene();
    // The grey goes on the renderer's own colour and leaves the button's tint alone. On screen the
    // two multiply: 166 * 255 / 255 = 166 for red and green, 166 * 128 / 255 = 83 for blue.
    EXPECT_EQ(button->getNormalRenderer()->getColor(), Color3B(166, 166, 166));
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 166, 166, 83));

    // Release brings back exactly the look before the press.
    touch(Phase::ENDED, 200, 200);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 255, 255, 128));
    EXPECT_TRUE(rgbNear(pixelAtGL(200 - 42, 200), 255, 0, 0));
}

TEST_F(ButtonTest, LooksFollowPressAndBrightness)
{
    Button* button = place(Button::create("normal.png", "pressed.png", "disabled.png"));
    const struct {
        const char* name;
        std::function<void()> act;
        int rgb[3];
    } steps[] = {
        {"normal", [] {}, {0, 0, 255}},
        {"pressed", [this] { touch(Phase::BEGAN, 200, 200); }, {0, 255, 0}},
        {"dragged off", [this] { touch(Phase::MOVED, 400, 400); }, {0, 0, 255}},
        {"released", [this] { touch(Phase::ENDED, 400, 400); }, {0, 0, 255}},
        {"disabled", [button] { button->setBright(false); }, {128, 128, 128}},
        {"bright again", [button] { button->setBright(true); }, {0, 0, 255}},
    };
    // The steps build on each other, so their order matters: the drag and the release need the
    // touch begun before them, and "bright again" needs the disabled state.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        renderScene();
        EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), step.rgb[0], step.rgb[1], step.rgb[2]));
        // A pressed image changes no scale.
        EXPECT_TRUE(scaleOf(button->getNormalRenderer()).equals(Vec2(1, 1)));
    }
    button->setBright(false);
    // The virtual renderer is the one for the current state, hence the disabled one here.
    EXPECT_EQ(button->getVirtualRenderer(), button->getDisabledRenderer());
}

TEST_F(ButtonTest, DisabledButtonWithoutDisabledImageShowsNoImage)
{
    Button* button = place(Button::create("normal.png"));
    button->setBright(false);
    // The unusual background colour shows through where nothing is drawn, so this tells an absent
    // image from one drawn black.
    renderScene(10, 20, 30);
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 10, 20, 30));
}

TEST_F(ButtonTest, EmptyNamesKeepTheImageAndUnknownOnesAreLogged)
{
    Button* button = place(Button::create("normal.png"));
    // An empty name is no request to clear: the image and the size taken from it both stay.
    button->loadTextureNormal("");
    EXPECT_TRUE(button->getContentSize().equals(Size(64, 32)));
    button->loadTextureNormal("nowhere.png");
    EXPECT_TRUE(logged("nowhere.png"));
    // small.png does exist, so it is the resource type alone that has this load refused.
    button->loadTextureNormal("small.png", static_cast<Widget::TextureResType>(7));
    EXPECT_TRUE(logged("texture type 7 of small.png is unknown"));
    renderScene();
    // Still blue: none of the three loads replaced normal.png.
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 0, 0, 255));
}

TEST_F(ButtonTest, NineSliceSwitchSetsAsideTheAdaptModeAndAppliesStoredInsets)
{
    Button* button = place(Button::create("frame.png"));
    // Insets stored while nine-slice is off: a 2-point border.
    button->setCapInsets(Rect(2, 2, 26, 26));
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    // While nine-slice is on, a request to adapt to the image size has no effect, as the next line
    // checks.
    button->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    auto* renderer = dynamic_cast<engine::extension::Scale9Sprite*>(button->getNormalRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->getCapInsets().equals(Rect(2, 2, 26, 26)));

    button->setContentSize(Size(100, 100));
    renderScene();
    // Red shows only in the outer 2 points of the stretched border.
    EXPECT_TRUE(rgbNear(pixelAtGL(200 - 49, 200), 255, 0, 0));
    // Five points in is red as well. The 26 middle pixels spread over 96 points, so this point
    // samples about pixel 2 + 3 * 26 / 96 = 2.8, still within the picture's own 10-pixel red
    // border.
    EXPECT_TRUE(rgbNear(pixelAtGL(200 - 45, 200), 255, 0, 0));

    button->setScale9Enabled(false);
    // Switching nine-slice off brings back the earlier adapt mode, and with it the image's 30 x 30
    // in place of the 100 x 100 set above.
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(button->getContentSize().equals(Size(30, 30)));
    // The renderer is asked for again because the switch changes its type; the pointer taken
    // earlier should not be used past this point.
    EXPECT_NE(dynamic_cast<engine::Sprite*>(button->getNormalRenderer()), nullptr);
}

TEST_F(ButtonTest, FlippedButtonMirrorsItsImages)
{
    // Left half red, right half blue.
    writePng("halves.png", 40, 20, widgetrender::makeImage(40, 20, [](int x, int) -> std::array<uint8_t, 4> {
        return x < 20 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 0, 255, 255};
    }));
    Button* plain = place(Button::create("halves.png"));
    Button* nineSlice = Button::create("halves.png");
    nineSlice->setScale9Enabled(true);
    // The same size as the image, so both buttons reach 20 points to either side of their centres
    // and one set of probes serves both.
    nineSlice->setContentSize(Size(40, 20));
    nineSlice->setPosition(Vec2(300, 200));
    scene->addChild(nineSlice);
    for (Button* button : {plain, nineSlice}) {
        button->setFlippedX(true);
    }
    renderScene();
    for (const int x : {200, 300}) {
        // Ten points either side of the centre is the middle of each half. Unflipped, the left
        // probe would be red and the right one blue.
        EXPECT_TRUE(rgbNear(pixelAtGL(x - 10, 200), 0, 0, 255)) << x;
        EXPECT_TRUE(rgbNear(pixelAtGL(x + 10, 200), 255, 0, 0)) << x;
    }
    // Disabled and bright again, both stay mirrored.
    for (Button* button : {plain, nineSlice}) {
        button->setBright(false);
        button->setBright(true);
    }
    renderScene();
    for (const int x : {200, 300}) {
        EXPECT_TRUE(rgbNear(pixelAtGL(x - 10, 200), 0, 0, 255)) << x << " after disabling";
        EXPECT_TRUE(rgbNear(pixelAtGL(x + 10, 200), 255, 0, 0)) << x << " after disabling";
    }
}

TEST_F(ButtonTest, CloneKeepsImagesInsetsAndNineSlice)
{
    Button* model = Button::create("frame.png", "pressed.png");
    model->setScale9Enabled(true);
    // These insets belong to the normal image alone, so the copy has to carry them over separately
    // from the pressed image's.
    model->setCapInsetsNormalRenderer(Rect(3, 3, 24, 24));
    model->setContentSize(Size(80, 40));
    model->setName("ok");
    auto* copy = dynamic_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_TRUE(copy->getCapInsetsNormalRenderer().equals(Rect(3, 3, 24, 24)));
    EXPECT_TRUE(copy->getContentSize().equals(Size(80, 40)));
    EXPECT_EQ(copy->getName(), "ok");
    // Only the copy joins the scene, so the green seen during the press must come from a pressed
    // image of its own.
    place(copy);
    touch(Phase::BEGAN, 200, 200);
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 0, 255, 0));
    // Ends the open touch, so none is still in progress when the fixture is torn down.
    touch(Phase::CANCELLED, 200, 200);
}

TEST_F(ButtonTest, TitleFontIsAFileOrASystemFont)
{
    Button* button = Button::create();
    engine::Label* title = button->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(button->getTitleFontName(), "Thonburi");
    EXPECT_EQ(button->getTitleFontSize(), 10);
    button->setTitleFontSize(12.7f);
    // The button reports whole sizes, 12.7 as 12, while a system-font label gets the exact value.
    EXPECT_EQ(button->getTitleFontSize(), 12);
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 12.7f);

    // A font file: a TrueType title at the stored size, and sizes go to its configuration.
    const std::string font = gameFontPath();
    button->setTitleFontName(font);
    EXPECT_EQ(title->getLabelType(), engine::Label::LabelType::TTF);
    EXPECT_EQ(title->getTTFConfig().fontFilePath, font);
    EXPECT_EQ(title->getTTFConfig().fontSize, 12);
    button->setTitleFontSize(30.0f);
    EXPECT_EQ(title->getTTFConfig().fontSize, 30);

    // Any other name is a system font.
    button->setTitleFontName("Marker Felt");
    EXPECT_EQ(title->getSystemFontName(), "Marker Felt");
    EXPECT_EQ(button->getTitleFontName(), "Marker Felt");
    button->setTitleFontSize(15.0f);
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 15.0f);

    // A file that is no font leaves a system-font title, which later sizes reach.
    writeText("bogus.ttf", "not a font");
    button->setTitleFontName("bogus.ttf");
    // A size not used before in this test, so the check cannot pass on a value left over from the
    // 15 set earlier.
    button->setTitleFontSize(16.0f);
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 16.0f);
}

TEST_F(ButtonTest, TitleSitsCentredInItsColourAndFlipsWithTheButton)
{
    Button* button = Button::create("normal.png");
    // Has to come before the size, so that the button keeps 200 x 80 instead of the image's 64 x
    // 32.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(200, 80));
    button->setPosition(Vec2(300, 200));
    button->setTitleFontName(gameFontPath());
    button->setTitleFontSize(48.0f);
    button->setTitleText("L");
    EXPECT_EQ(button->getTitleText(), "L");
    // Yellow under a magenta button shows red; the blue image stays blue.
    button->setTitleColor(engine::Color3B(255, 255, 0));
    button->setColor(engine::Color3B(255, 0, 255));
    scene->addChild(button);
    renderScene();
    // The searched rectangle is exactly the button: 200 wide and 80 high around (300, 200).
    const Ink ink = findInk(200, 160, 200, 80, 255, 0, 0);
    // Fatal, because without ink the box sides are still at their start values and the checks
    // below would mean nothing.
    ASSERT_GT(ink.count, 50);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 300.0, 4.0);
    EXPECT_NEAR((ink.bottom + ink.top) / 2.0, 200.0, 8.0);
    // Ten points in from the bottom-left corner, clear of the centred letter, so this sees the
    // image and not the title.
    EXPECT_TRUE(rgbNear(pixelAtGL(210, 170), 0, 0, 255));
    // An L has most of its ink left of its middle; flipped, right of it.
    EXPECT_GT(ink.leftHalf * 2, ink.count);

    button->setFlippedX(true);
    // The title mirrors through a negative x scale of its own.
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), -1.0f);
    renderScene();
    const Ink flipped = findInk(200, 160, 200, 80, 255, 0, 0);
    EXPECT_NEAR((flipped.left + flipped.right) / 2.0, 300.0, 4.0);
    // Doubling the half count compares it with half of the total without rounding: fewer than half
    // of the pixels are now on the left.
    EXPECT_LT(flipped.leftHalf * 2, flipped.count);

    // A clone has the same title.
    button->setFlippedX(false);
    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTitleText(), "L");
    EXPECT_EQ(copy->getTitleFontSize(), 48);
    EXPECT_EQ(copy->getTitleColor(), engine::Color3B(255, 255, 0));
    copy->setPosition(Vec2(600, 200));
    scene->addChild(copy);
    renderScene();
    const Ink copied = findInk(500, 160, 200, 80, 255, 0, 0);
    // Both titles are read from the same frame. Matching red also shows that the copy took over
    // the button's magenta tint, since the title is yellow without it. A few pixels of difference
    // are allowed.
    EXPECT_NEAR(copied.count, findInk(200, 160, 200, 80, 255, 0, 0).count, 4);
}

TEST_F(ButtonTest, HoldsOnlyTheNodesItUses)
{
    Button* button = Button::create("normal.png");
    // The one child is the normal renderer. This count is how the test sees whether a node has
    // been made.
    EXPECT_EQ(button->getProtectedChildren().size(), 1u);
    // Title settings that need no label and an empty text make no label.
    button->setTitleColor(Color3B(10, 20, 30));
    button->setTitleFontSize(22.0f);
    button->setTitleFontName("Marker Felt");
    button->setTitleText("");
    EXPECT_EQ(button->getProtectedChildren().size(), 1u);
    EXPECT_EQ(button->getTitleText(), "");
    EXPECT_EQ(button->getTitleColor(), Color3B(10, 20, 30));
    // Going through the disabled state makes no node either, as there is no disabled image to
    // show.
    button->setBright(false);
    button->setBright(true);
    EXPECT_EQ(button->getProtectedChildren().size(), 1u);

    // Asked for, each node exists and takes what was set before.
    EXPECT_NE(dynamic_cast<engine::Sprite*>(button->getPressedRenderer()), nullptr);
    EXPECT_NE(dynamic_cast<engine::Sprite*>(button->getDisabledRenderer()), nullptr);
    const engine::Label* title = button->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(title->getSystemFontName(), "Marker Felt");
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 22.0f);
    // The normal renderer plus the three just asked for.
    EXPECT_EQ(button->getProtectedChildren().size(), 4u);
    // Asking again returns the same label and does not make another.
    EXPECT_EQ(button->getTitleRenderer(), title);
}

// Nodes asked for at once and nodes made only when asked for late end alike, whatever
// the button went through in between.
TEST_F(ButtonTest, NodesMadeLateMatchNodesMadeAtOnce)
{
    // The order is part of the test: the pressed image is loaded while the button is highlighted,
    // the title text arrives while it is disabled, and nine-slice goes off last, with the flips
    // and the tint still in force. Ten steps make ten rounds.
    expectNodesMadeLateMatchNodesMadeAtOnce([] { return Button::create("frame.png"); },
        {
            {"nine-slice",
                [](Button* b) {
                    b->setScale9Enabled(true);
                    b->setContentSize(Size(90, 40));
                }},
            {"flipped",
                [](Button* b) {
                    b->setFlippedX(true);
                    b->setFlippedY(true);
                }},
            {"tinted",
                [](Button* b) {
                    b->setColor(Color3B(255, 0, 255));
                    b->setOpacity(128);
                }},
            {"title font",
                [](Button* b) {
                    b->setTitleColor(Color3B(0, 255, 0));
                    b->setTitleFontSize(20.0f);
                }},
            {"pressed", [](Button* b) { b->setHighlighted(true); }},
            {"pressed image", [](Button* b) { b->loadTexturePressed("pressed.png"); }},
            {"released", [](Button* b) { b->setHighlighted(false); }},
            {"disabled", [](Button* b) { b->setBright(false); }},
            {"titled", [](Button* b) { b->setTitleText("Go"); }},
            {"plain again", [](Button* b) { b->setScale9Enabled(false); }},
        });
}

TEST_F(ButtonTest, PressedAndDisabledFramesAreCutWhenFirstShown)
{
    for (const char* file : {"normal.png", "pressed.png", "disabled.png"}) {
        addFrame(file);
    }
    for (const bool nineSlice : {false, true}) {
        SCOPED_TRACE(nineSlice ? "nine-slice" : "plain");
        // Takes the previous round's button off the scene, so that it neither draws over the new
        // one nor takes its touches.
        scene->removeAllChildren();
        Button* button = Button::create();
        button->setScale9Enabled(nineSlice);
        button->loadTextures("normal.png.frame", "pressed.png.frame", "disabled.png.frame",
            Widget::TextureResType::SPRITE_FRAME);
        button->setContentSize(Size(64, 32));
        place(button);
        // Three looks are loaded, but only the normal one has a node so far.
        EXPECT_EQ(button->getProtectedChildren().size(), 1u);
        // The frames stay with the button, whatever the caches let go.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        // The order matters: the frame cache lets go of its frames, the pool of what it still
        // holds, and only then can the texture cache find out which textures are unused.
        drainPool();
        engine::TextureCache::getInstance()->removeUnusedTextures();
        renderScene();
        EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 0, 0, 255));

        touch(Phase::BEGAN, 200, 200);
        renderScene();
        EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 0, 255, 0));
        // The press made the second node; the disabled look below makes the third. The title never
        // appears among them, as no text was set.
        EXPECT_EQ(button->getProtectedChildren().size(), 2u);
        touch(Phase::ENDED, 200, 200);
        button->setBright(false);
        renderScene();
        EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 128, 128, 128));
        EXPECT_EQ(button->getProtectedChildren().size(), 3u);
        // The frame cache was emptied above, and the next round loads by the same names.
        for (const char* file : {"normal.png", "pressed.png", "disabled.png"}) {
            addFrame(file);
        }
    }
}

// Looks kept as frames end as looks cut at once, whatever reached the button before or
// after their frames: what is passed down, insets, nine-slice switched either way.
TEST_F(ButtonTest, FramesCutLateMatchFramesCutAtOnce)
{
    for (const char* file : {"normal.png", "pressed.png", "disabled.png", "frame.png"}) {
        addFrame(file);
    }
    // A function and not a single button, because the helper needs two new ones for each round.
    // Nine-slice is on before the normal frame is loaded, so the button is never plain at the
    // start.
    const auto nineSliceButton = [] {
        Button* button = Button::create();
        button->setScale9Enabled(true);
        button->loadTextureNormal("frame.png.frame", Widget::TextureResType::SPRITE_FRAME);
        button->setContentSize(Size(90, 40));
        return button;
    };
    const auto loadLooks = [](Button* b) {
        b->loadTexturePressed("pressed.png.frame", Widget::TextureResType::SPRITE_FRAME);
        b->loadTextureDisabled("disabled.png.frame", Widget::TextureResType::SPRITE_FRAME);
    };
    // Colour and opacity are set before the pressed and disabled looks are loaded, so those looks
    // must pick up values that were passed down before they came.
    const std::vector<Step> tintedBefore = {
        {"tinted",
            [](Button* b) {
                b->setColor(Color3B(255, 0, 255));
                b->setOpacity(128);
            }},
        {"looks", loadLooks},
        {"pressed", [](Button* b) { b->setHighlighted(true); }},
        {"disabled",
            [](Button* b) {
                b->setHighlighted(false);
                b->setBright(false);
            }},
    };
    // The reverse case: the looks are already loaded but not shown when the tint and the opacity
    // arrive, and disabling then brings one of them up.
    const std::vector<Step> tintedAfter = {
        {"looks", loadLooks},
        {"tinted", [](Button* b) { b->setColor(Color3B(255, 0, 255)); }},
        {"faded", [](Button* b) { b->setOpacity(128); }},
        {"disabled", [](Button* b) { b->setBright(false); }},
    };
    // Insets and both switches reach looks that have not been shown yet. Rect(4, 4, 20, 20) is
    // uneven on the 30 x 30 image, with 4 on one side and 30 - 4 - 20 = 6 on the other, so swapped
    // sides would show in the drawing. Loading the looks again checks that a second load after the
    // switches ends alike too.
    const std::vector<Step> insetsAndSwitches = {
        {"tinted", [](Button* b) { b->setColor(Color3B(0, 255, 255)); }},
        {"looks", loadLooks},
        {"insets", [](Button* b) { b->setCapInsets(Rect(4, 4, 20, 20)); }},
        {"plain", [](Button* b) { b->setScale9Enabled(false); }},
        {"nine-slice", [](Button* b) { b->setScale9Enabled(true); }},
        {"looks again", loadLooks},
        {"pressed", [](Button* b) { b->setHighlighted(true); }},
    };
    // Lists of 4, 4 and 7 steps make 15 rounds, each with its own pair of buttons.
    for (const auto* steps : {&tintedBefore, &tintedAfter, &insetsAndSwitches}) {
        expectNodesMadeLateMatchNodesMadeAtOnce(nineSliceButton, *steps);
    }
}

} // namespace
