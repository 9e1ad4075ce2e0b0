/*
 * Draws one pop-up of widgets into a frame and compares it with a stored golden picture. The
 * fixture paints its own small images and writes them as PNG files before the test body runs, and
 * the widgets then load them by file name. The helpers position each widget and add it to the
 * scene, so the test only has to arrange them, send one touch, render and compare.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/scene/LayerColor.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::CheckBox;
using engine::ui::ImageView;

// A rounded panel: a dark rim and a light face with corners of radius 8, in 30 x 30.
std::array<uint8_t, 4> roundedPanel(int x, int y, std::array<uint8_t, 3> face, std::array<uint8_t, 3> rim)
{
    // Distance outside the core square 8..21, zero within it. For x = 3 it is 5, and for x = 26 it
    // is also 5, so both sides mirror.
    const int dx = x < 8 ? 8 - x : (x > 21 ? x - 21 : 0);
    const int dy = y < 8 ? 8 - y : (y > 21 ? y - 21 : 0);
    const int d = dx * dx + dy * dy;
    // Beyond radius 8 (8 * 8 = 64) the pixel is clear: (2, 2) gives 36 + 36 = 72 and is cut off,
    // while (3, 3) gives 50 and stays.
    if (d > 64) {
        return {0, 0, 0, 0};
    }
    // On a straight edge one distance counts alone: x = 2 gives 36 and takes the rim, x = 3 gives
    // 25 and takes the face, so the rim is three pixels wide.
    const auto& c = d > 30 || x == 0 || y == 0 || x == 29 || y == 29 ? rim : face;
    return {c[0], c[1], c[2], 255};
}

class WidgetGoldenTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the scene that the helpers add their widgets to.
        WidgetRenderTest::SetUp();
        writePng("panel.png", 30, 30, widgetrender::makeImage(30, 30, [](int x, int y) {
            return roundedPanel(x, y, {250, 226, 180}, {150, 90, 40});
        }));
        writePng("button.png", 30, 30, widgetrender::makeImage(30, 30, [](int x, int y) {
            return roundedPanel(x, y, {240, 150, 50}, {130, 60, 20});
        }));
        writePng("box.png", 32, 32, widgetrender::makeImage(32, 32, [](int x, int y) -> std::array<uint8_t, 4> {
            const bool rim = x < 3 || y < 3 || x > 28 || y > 28;
            return rim ? std::array<uint8_t, 4>{130, 60, 20, 255} : std::array<uint8_t, 4>{255, 250, 240, 255};
        }));
        writePng("box-disabled.png", 32, 32, widgetrender::solidImage(32, 32, 170, 170, 170));
        writePng("tick.png", 20, 20, widgetrender::makeImage(20, 20, [](int x, int y) -> std::array<uint8_t, 4> {
            // A thick tick: a short stroke down to the right, a long one up to the right.
            const bool shortStroke = x < 8 && std::abs((y - 10) - x) < 3;
            // The centre line is y = 24 - x, which meets the short stroke's y = x + 10 at (7, 17).
            const bool longStroke = x >= 6 && std::abs((19 - 2 - y) - (x - 7)) < 3 && y > 1;
            return shortStroke || longStroke ? std::array<uint8_t, 4>{40, 150, 60, 255}
                                             : std::array<uint8_t, 4>{0, 0, 0, 0};
        }));
        font = gameFontPath();
    }

    Button* titledButton(const std::string& title, float x, float y)
    {
        Button* button = Button::create("button.png");
        button->setScale9Enabled(true);
        // The insets leave 9 pixels on each side (9 + 12 + 9 = 30), enough to hold the radius 8
        // corners, so only flat face and straight rim are stretched.
        button->setCapInsets(Rect(9, 9, 12, 12));
        button->setContentSize(Size(180, 56));
        button->setTitleFontName(font);
        button->setTitleFontSize(26.0f);
        button->setTitleText(title);
        button->setTitleColor(Color3B(255, 255, 255));
        button->setPosition(Vec2(x, y));
        scene->addChild(button);
        return button;
    }

    CheckBox* checkBox(float x, float y, bool selected)
    {
        CheckBox* box = CheckBox::create("box.png", "box.png", "tick.png", "box-disabled.png", "tick.png");
        box->setPosition(Vec2(x, y));
        box->setSelectedState(selected);
        scene->addChild(box);
        return box;
    }

    std::string font;
};

// A pop-up as the game shows one: a nine-slice panel, titled nine-slice buttons (the
// second held down), a plain button stretched from its image, and check boxes.
TEST_F(WidgetGoldenTest, PopUpOfButtonsAndCheckBoxesMatchesItsGolden)
{
    scene->addChild(engine::LayerColor::create(engine::Color4B(70, 110, 140, 255)));
    ImageView* panel = ImageView::create("panel.png");
    panel->setScale9Enabled(true);
    panel->setCapInsets(Rect(9, 9, 12, 12));
    panel->setContentSize(Size(560, 380));
    panel->setPosition(Vec2(425, 255));
    scene->addChild(panel);

    titledButton("确定 OK", 300, 140);
    titledButton("取消", 550, 140);
    // The point is the second button's centre. No ENDED phase follows, so the touch is still down
    // when the frame is drawn.
    touch(engine::EventTouch::Phase::BEGAN, 550, 140);
    Button* stretched = Button::create("button.png");
    stretched->ignoreContentAdaptWithSize(false);
    // Without cap insets the whole 30 x 30 image is scaled, 3 times across and 1.5 times down,
    // corners included.
    stretched->setContentSize(Size(90, 45));
    stretched->setPosition(Vec2(425, 250));
    scene->addChild(stretched);

    checkBox(250, 360, true);
    checkBox(330, 360, false);
    checkBox(410, 360, true)->setBright(false);

    renderScene();
    expectMatchesGolden("widgets_popup_buttons_checkboxes", 2);
}

} // namespace
