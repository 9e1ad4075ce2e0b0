// The images of older layout files (before 0.2.5.0): files beside the layout file, or
// frames of the listed sprite sheets named as written when "useMergedTexture" says so;
// atlas texts whose item sizes are in pixels of the char map; and a screen drawn.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/WidgetSeek.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using editor::GUIReader;
using engine::Size;
using engine::ui::Widget;

// A sheet whose one frame, "n.png", is 16 x 16.
const char kSheet[] = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>
<key>n.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{16,16}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)";

// Sizes are compared as text so that a failed expectation prints both sides in numbers.
// std::to_string writes six decimals, so Size(20, 10) reads "20.000000 x 10.000000" and a
// difference below the sixth decimal does not show.
std::string sizeText(const Size& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// Puts two pictures behind the one name "n.png", a file and a sheet frame of different sizes, so
// that the size a widget reports tells which of them was loaded.
class OlderLayoutImagesTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        // The base fixture goes up first and, in TearDown, comes down last, so the reader and the
        // action store are dropped while it still stands.
        SpriteRenderTest::SetUp();
        GUIReader::destroyInstance();
        editor::ActionManagerEx::destroyInstance();
        // The file "ui/n.png" is 20 x 10; the sheet's frame of that name is 16 x 16.
        writePng("ui/n.png", 20, 10, std::vector<uint8_t>(20 * 10 * 4, 255));
        // The plist's metadata names no picture, so the sheet's picture has to share the plist's
        // base name, "sheet".
        writePng("ui/sheet.png", 16, 16, std::vector<uint8_t>(16 * 16 * 4, 255));
        writeText("ui/sheet.plist", kSheet);
    }
    void TearDown() override
    {
        editor::ActionManagerEx::destroyInstance();
        GUIReader::destroyInstance();
        SpriteRenderTest::TearDown();
    }

    Widget* loadOlder(const std::string& children)
    {
        writeText("ui/old.ExportJson",
            R"({"textures": ["sheet.plist"], "widgetTree": {"classname": "Panel", "options": {"name": "root"},
                "children": [)" + children + "]}}");
        return GUIReader::getInstance()->widgetFromJsonFile("ui/old.ExportJson");
    }
};

TEST_F(OlderLayoutImagesTest, ImagesComeFromTheLayoutFolderOrAsSpriteFramesNamedAsWritten)
{
    // imageKeys is spliced into the options as bare JSON members, so it carries no braces and no
    // comma at either end. "percent" stands after "texture" on purpose.
    const struct {
        const char* classname;
        const char* imageKeys;
        // A getter per class is needed because a panel's picture is its background: its size comes
        // from getBackGroundImageTextureSize, while the other classes report theirs through the
        // virtual renderer.
        std::function<Size(Widget*)> imageSize;
    } cases[] = {
        {"Button", R"("normal": "n.png", "pressed": "n.png")", [](Widget* w) { return w->getVirtualRendererSize(); }},
        {"ImageView", R"("fileName": "n.png")", [](Widget* w) { return w->getVirtualRendererSize(); }},
        {"CheckBox", R"("backGroundBox": "n.png")", [](Widget* w) { return w->getVirtualRendererSize(); }},
        {"Slider", R"("barFileName": "n.png")", [](Widget* w) { return w->getVirtualRendererSize(); }},
        {"LoadingBar", R"("texture": "n.png", "percent": 40)", [](Widget* w) { return w->getVirtualRendererSize(); }},
        {"Panel", R"("backGroundImage": "n.png")",
            [](Widget* w) { return static_cast<engine::ui::Layout*>(w)->getBackGroundImageTextureSize(); }},
    };
    for (const bool merged : {false, true}) {
        std::string children;
        for (const auto& c : cases) {
            // The class name doubles as the widget's name, which is how the loop below finds it
            // again. The unmerged ImageView becomes {"classname": "ImageView", "options": {"name":
            // "ImageView", "useMergedTexture": false, "fileName": "n.png"}}.
            children += std::string(children.empty() ? "" : ",") + R"({"classname": ")" + c.classname
                + R"(", "options": {"name": ")" + c.classname + R"(", "useMergedTexture": )"
                + (merged ? "true" : "false") + ", " + c.imageKeys + "}}";
        }
        Widget* root = loadOlder(children);
        ASSERT_NE(root, nullptr);
        // The options differ between the two passes only in "useMergedTexture", so a change from
        // 20 x 10 to 16 x 16 can come from that flag alone.
        const Size expected = merged ? Size(16.0f, 16.0f) : Size(20.0f, 10.0f);
        for (const auto& c : cases) {
            Widget* widget = engine::ui::WidgetSeek::findByName(root, c.classname);
            ASSERT_NE(widget, nullptr) << c.classname;
            EXPECT_EQ(sizeText(c.imageSize(widget)), sizeText(expected)) << c.classname << (merged ? " merged" : "");
        }
        // The percent comes after the texture, so the bar takes it.
        auto* bar = dynamic_cast<engine::ui::LoadingBar*>(engine::ui::WidgetSeek::findByName(root, "LoadingBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPercent(), 40.0f);
    }
}

TEST_F(OlderLayoutImagesTest, AnOlderScreenDraws)
{
    // Four bytes a pixel, red first. The buffer starts at 255 and the loop lowers only red and
    // green, which leaves each pixel at 40, 80, 255 with full alpha.
    std::vector<uint8_t> blue(120 * 40 * 4, 255);
    for (size_t i = 0; i < blue.size(); i += 4) {
        blue[i] = 40;
        blue[i + 1] = 80;
    }
    writePng("ui/button.png", 120, 40, blue);
    writeText("ui/screen.ExportJson", R"({"designWidth": 850, "designHeight": 510,
        "widgetTree": {"classname": "Panel", "options": {"name": "root", "colorType": 1, "bgColorR": 200,
          "bgColorG": 120, "bgColorB": 40, "bgColorOpacity": 255},
        "children": [
          {"classname": "TextButton", "options": {"name": "ok", "x": 425, "y": 200, "normal": "button.png",
            "text": "OK", "fontSize": 24}},
          {"classname": "Label", "options": {"name": "title", "x": 425, "y": 400, "text": "Older layout",
            "fontSize": 40}}]}})");
    Widget* root = GUIReader::getInstance()->widgetFromJsonFile("ui/screen.ExportJson");
    ASSERT_NE(root, nullptr);
    renderFrame(root);
    screenshot("older-layout.png");
    // A corner that neither child reaches, so it shows the panel's own colour.
    EXPECT_TRUE(spritetest::rgbNear(pixelAtGL(10, 10), 200, 120, 40));
    // The button's image around its centre, left of its title.
    EXPECT_TRUE(spritetest::rgbNear(pixelAtGL(375, 200), 40, 80, 255));
    // The button is 40 high and centred at y 200, so it ends at y 220 and the panel shows again at
    // 240. Across, it spans x 365 to 485, which puts the probe at 375 just inside its left edge,
    // clear of the short title.
    EXPECT_TRUE(spritetest::rgbNear(pixelAtGL(425, 240), 200, 120, 40));
}

TEST_F(OlderLayoutImagesTest, AtlasItemSizesAreInPixelsOfTheMap)
{
    for (const int scale : {1, 2}) {
        // Ten cells of 16 x 16 pixels, '0' to '9'; a map of its own per scale, as char-map
        // atlases are kept by file name.
        const std::string map = "digits-" + std::to_string(scale) + ".png";
        writePng("ui/" + map, 160, 16, std::vector<uint8_t>(160 * 16 * 4, 255));
        // Has to be set before the layout loads, since the size of a cell in points, 16 / scale,
        // follows from the factor in force.
        director->setContentScaleFactor(static_cast<float>(scale));
        Widget* root = loadOlder(R"({"classname": "LabelAtlas", "options": {"name": "atlas", "stringValue": "012",
            "charMapFile": ")" + map + R"(", "itemWidth": 16, "itemHeight": 16, "startCharMap": "0"}})");
        ASSERT_NE(root, nullptr);
        auto* atlas = dynamic_cast<engine::ui::TextAtlas*>(engine::ui::WidgetSeek::findByName(root, "atlas"));
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getString(), "012");
        auto* label = dynamic_cast<engine::Label*>(atlas->getVirtualRenderer());
        ASSERT_NE(label, nullptr);
        // Fatal on purpose: entries 1 and 2 are indexed below and exist only if three letters were
        // laid out.
        ASSERT_EQ(label->getLimitShowCount(), 3) << scale;
        // Cells of 16 pixels at either scale: 16 points at scale 1, 8 at scale 2.
        EXPECT_EQ(label->getLettersInfo()[1].def.u, 16.0f / static_cast<float>(scale)) << scale;
        // The letter '2' is the third cell, so it starts two cells in: 32 at scale 1 and 16 at
        // scale 2. Dividing by a power of two is exact in floats, so plain equality holds.
        EXPECT_EQ(label->getLettersInfo()[2].def.u, 32.0f / static_cast<float>(scale)) << scale;
    }
}

} // namespace
