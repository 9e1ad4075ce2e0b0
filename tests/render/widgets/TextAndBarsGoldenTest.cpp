/*
 * Paints small images in code, builds one screen of text, digit, bar and slider widgets from them
 * and compares the result with a stored picture. SetUp passes the pixel functions to makeImage and
 * writes the images as PNG files, which must exist before the widgets load them by name. The
 * helpers add each widget to the scene at once, so the order of calls is also the order in which
 * widgets are stacked. Changing a colour, size or position here changes the picture, so the golden
 * has to change with it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "engine/core/Color3B.h"
#include "engine/scene/LayerColor.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextAtlas.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::ImageView;
using engine::ui::LoadingBar;
using engine::ui::Slider;
using engine::ui::Text;
using engine::ui::TextAtlas;

using Rgba = std::array<uint8_t, 4>;

// A pill 60 x 20 of the colour with a darker rim, transparent outside.
Rgba pill(int x, int y, Rgba face)
{
    // Nearest point of the line from x 10 to 49 that runs through the middle of the pill.
    // Measuring the distance from it gives round ends and a straight middle: column 30 has dx 0,
    // column 4 has dx -6.
    const float cx = x < 10 ? 10.0f : (x > 49 ? 49.0f : static_cast<float>(x));
    const float dx = static_cast<float>(x) - cx;
    const float dy = static_cast<float>(y) + 0.5f - 10.0f;
    // Squared distances avoid a root: beyond radius 10 is outside, from 8 to 10 is rim. In the
    // straight part, row 1 gives 8.5 squared, 72.25, and is rim; row 2 gives 56.25 and is face.
    const float d2 = dx * dx + dy * dy;
    if (d2 > 100.0f) {
        return {0, 0, 0, 0};
    }
    if (d2 > 64.0f) {
        return {110, 60, 25, 255};
    }
    return face;
}

// Digits 0 to 9 in cells of 14 x 20, each digit drawn as seven segments.
Rgba digitCell(int x, int y)
{
    static const int segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // The column picks the digit and the place within its cell: x 45 is digit 3, cx 3. x must stay
    // below 140, or the index runs past the ten entries.
    const int digit = x / 14;
    const int cx = x % 14;
    const int bits = segments[digit];
    const bool top = y < 3 && cx >= 2 && cx < 12;
    const bool middle = y >= 9 && y < 12 && cx >= 2 && cx < 12;
    const bool bottom = y >= 17 && cx >= 2 && cx < 12;
    const bool left = cx >= 1 && cx < 4;
    const bool right = cx >= 10 && cx < 13;
    const bool upper = y < 11;
    // Each bit switches one segment: 0x01 top, 0x02 and 0x04 the right side above and below, 0x08
    // bottom, 0x10 and 0x20 the left side below and above, 0x40 middle. The sides change over at y
    // 11, within the middle bar, so they leave no gap.
    const bool lit = ((bits & 0x01) && top) || ((bits & 0x02) && right && upper) || ((bits & 0x04) && right && !upper)
        || ((bits & 0x08) && bottom) || ((bits & 0x10) && left && !upper) || ((bits & 0x20) && left && upper)
        || ((bits & 0x40) && middle);
    return lit ? Rgba{215, 95, 30, 255} : Rgba{0, 0, 0, 0};
}

class TextAndBarsGoldenTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        writePng("panel.png", 30, 30, widgetrender::makeImage(30, 30, [](int x, int y) -> Rgba {
            const bool rim = x < 3 || y < 3 || x > 26 || y > 26;
            return rim ? Rgba{150, 90, 40, 255} : Rgba{250, 226, 180, 255};
        }));
        writePng("track.png", 60, 20, widgetrender::makeImage(60, 20, [](int x, int y) {
            return pill(x, y, {120, 85, 60, 255});
        }));
        writePng("fill.png", 60, 20, widgetrender::makeImage(60, 20, [](int x, int y) {
            return pill(x, y, {240, 150, 50, 255});
        }));
        writePng("green.png", 60, 20, widgetrender::makeImage(60, 20, [](int x, int y) {
            return pill(x, y, {110, 200, 80, 255});
        }));
        writePng("knob.png", 28, 28, widgetrender::makeImage(28, 28, [](int x, int y) -> Rgba {
            // Doubled coordinates keep the centre, which lies between pixels 13 and 14, in whole
            // numbers: those pixels give -1 and 1. The limits are doubled too, so 27 means a
            // radius of 13.5 and 20 a radius of 10.
            const int dx = 2 * x + 1 - 28;
            const int dy = 2 * y + 1 - 28;
            const int d2 = dx * dx + dy * dy;
            if (d2 > 27 * 27) {
                return {0, 0, 0, 0};
            }
            return d2 > 20 * 20 ? Rgba{110, 60, 25, 255} : Rgba{255, 250, 240, 255};
        }));
        writePng("digits.png", 140, 20, widgetrender::makeImage(140, 20, digitCell));
    }

    // A nine-slice pill bar of the image, 360 x 24, centred at the point.
    LoadingBar* bar(const std::string& image, float x, float y, float percent)
    {
        LoadingBar* loading = LoadingBar::create(image);
        loading->setScale9Enabled(true);
        // Keeps the 10 columns of each round end unstretched. Columns 10 to 49 of a pill are all
        // alike, so widening them doesn't distort it, and the height stays at the image's 20.
        loading->setCapInsets(Rect(10, 0, 40, 20));
        loading->setContentSize(Size(360, 20));
        loading->setPosition(Vec2(x, y));
        scene->addChild(loading);
        loading->setPercent(percent);
        return loading;
    }

    Text* text(const std::string& content, int size, float x, float y)
    {
        Text* label = Text::create(content, gameFontPath(), size);
        label->setColor(Color3B(110, 60, 25));
        label->setPosition(Vec2(x, y));
        scene->addChild(label);
        return label;
    }
};

// A settings pop-up as the game would show one: titles and captions, a coin counter
// from a digit map, a loading bar, a bar growing from the right and a volume slider.
TEST_F(TextAndBarsGoldenTest, PopUpOfTextsBarsAndSliderMatchesItsGolden)
{
    scene->addChild(engine::LayerColor::create(engine::Color4B(70, 110, 140, 255)));
    ImageView* panel = ImageView::create("panel.png");
    panel->setScale9Enabled(true);
    // The 6-point corners hold the whole 3-pixel rim, so it keeps its thickness when the panel
    // grows to 520 x 400.
    panel->setCapInsets(Rect(6, 6, 18, 18));
    panel->setContentSize(Size(520, 400));
    panel->setPosition(Vec2(425, 255));
    scene->addChild(panel);

    text("设置 Settings", 30, 425, 420);
    text("金币", 22, 300, 365);
    TextAtlas* coins = TextAtlas::create("0", "digits.png", 14, 20, "0");
    coins->setPosition(Vec2(460, 365));
    scene->addChild(coins);
    // Replaces the text given at creation. The image has cells for 0 to 9 only, in that order from
    // the start character "0".
    coins->setString("12580");

    text("加载中 60%", 20, 425, 310);
    // A full bar serves as the track and is added first, so the partial bar at the same place
    // covers it. Centred on 425, both span x 245 to 605; 60 percent of 360 is 216 points.
    bar("track.png", 425, 280, 100);
    bar("fill.png", 425, 280, 60);
    text("体力", 20, 425, 235);
    bar("track.png", 425, 205, 100);
    bar("green.png", 425, 205, 35)->setDirection(LoadingBar::Direction::RIGHT);

    text("音量", 20, 425, 160);
    Slider* slider = Slider::create();
    // Nine-slice mode comes before the content size because it stops the slider from adapting its
    // size to the bar image; the 360 x 20 set below then holds.
    slider->setScale9Enabled(true);
    slider->loadBarTexture("track.png");
    slider->loadProgressBarTexture("fill.png");
    slider->setCapInsetsBarRenderer(Rect(10, 0, 40, 20));
    slider->setCapInsetsProgressBarRenderer(Rect(10, 0, 40, 20));
    slider->loadSlidBallTextures("knob.png", "knob.png", "");
    slider->setContentSize(Size(360, 20));
    slider->setPosition(Vec2(425, 125));
    // 70 percent of 360 is 252, which puts the middle of the knob at x 497.
    slider->setPercent(70);
    scene->addChild(slider);

    renderScene();
    expectMatchesGolden("widgets_texts_bars_slider", 2);
}

} // namespace
