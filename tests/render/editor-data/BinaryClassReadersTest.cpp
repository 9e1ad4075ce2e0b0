// The binary halves of the thirteen class readers: keys at once or pending, deferred
// operations around the closing step, resource entries by position.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/editor-data/WidgetPropertiesReader.h"
#include "engine/editor-data/WidgetReaderProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextField.h"
#include "tests/render/editor-data/LayoutRenderTest.h"
#include "tests/support/LayoutBinaryWriter.h"

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using engine::ui::Widget;

// Turns a size into text so that a failed comparison prints both sizes in readable form.
// std::to_string writes six decimals, so 90 by 0 becomes "90.000000 x 0.000000" and smaller
// differences are not seen.
std::string sizeText(const Size& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// Drives one class reader at a time, without a layout file or widget tree around it. The options
// are written as JSON for legibility and turned into a binary buffer, whose root node is handed
// straight to the reader. A test can call apply again on the same widget to see what a second node
// changes.
class BinaryClassReadersTest : public layoutrender::LayoutRenderTest {
protected:
    // A widget of the class made by name and filled from the binary twin of the options
    // (a JSON object) by the class's reader.
    // Fills the widget from the binary twin of the options (a JSON object) through the
    // reader of the class.
    static void apply(Widget* widget, const std::string& className, const std::string& options)
    {
        // Declared before the loader, so the bytes outlive it.
        const std::vector<unsigned char> file = testsupport::layoutBinaryFromJson(options);
        editor::LayoutBinaryLoader loader;
        ASSERT_TRUE(loader.initWithBuffer(file.data(), file.size())) << options;
        // Readers are registered under the class name with a suffix: "Button" gives
        // "ButtonReader".
        editor::WidgetReaderProtocol* reader = editor::WidgetPropertiesReader::createReaderByName(className + "Reader");
        ASSERT_NE(reader, nullptr) << className;
        reader->setPropsFromBinary(widget, loader, *loader.getRootNode());
    }

    // A widget of the class made by name and filled by its reader.
    template <class W>
    W* read(const std::string& className, const std::string& options)
    {
        // The cast gives null both when the factory makes nothing and when it makes a widget of
        // another class.
        auto* widget = dynamic_cast<W*>(engine::ObjectFactory::getInstance()->createObject(className));
        // A fatal assertion cannot be used in a function that returns a value, so a null is
        // recorded here and returned, and callers assert on it before using the widget.
        EXPECT_NE(widget, nullptr) << className;
        if (widget != nullptr) {
            apply(widget, className, options);
        }
        return widget;
    }

    // A resource entry as the editor stores it: path, sheet, kind.
    static std::string entry(const std::string& path, int kind)
    {
        // The order of the members matters: it becomes the stored order, and the readers go by
        // position, not by key.
        return R"({"path": ")" + path + R"(", "plistFile": "", "resourceType": )" + std::to_string(kind) + "}";
    }
};

TEST_F(BinaryClassReadersTest, AnEmptyNodeRunsTheOpeningClosingAndDeferredSteps)
{
    auto* button = read<engine::ui::Button>("Button", "{}");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleColor(), Color3B(255, 255, 255));
    EXPECT_EQ(button->getColor(), Color3B(255, 255, 255));

    writePng("bar.png", 20, 10, std::vector<uint8_t>(20 * 10 * 4, 200));
    auto* bar = read<engine::ui::LoadingBar>("LoadingBar", R"({"textureData": )" + entry("bar.png", 0) + R"(, "percent": 37})");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getPercent(), 37.0f);
    // A second node is applied to the same bar, this time without a percent. The deferred step
    // still runs, so a pending value that began at 0 would wipe out the 37.
    apply(bar, "LoadingBar", "{}");
    EXPECT_EQ(bar->getPercent(), 37.0f) << "the pending percent starts at the bar's own";

    // A panel without colour keys: colours black, vector (0, 0), colour opacity kept.
    auto* panel = read<engine::ui::Layout>("Layout", "{}");
    ASSERT_NE(panel, nullptr);
    // Missing colour parts do not have one common default: here they count as 0, while a button's
    // title colour and a panel's image colour fill them with 255.
    EXPECT_EQ(panel->getBackGroundColor(), Color3B(0, 0, 0));
    EXPECT_EQ(panel->getBackGroundStartColor(), Color3B(0, 0, 0));
    EXPECT_EQ(panel->getBackGroundColorVector(), Vec2(0.0f, 0.0f));
    // Compared with a fresh panel instead of a number, so the check still holds if the class's
    // default changes.
    EXPECT_EQ(panel->getBackGroundColorOpacity(), engine::ui::Layout::create()->getBackGroundColorOpacity());
}

TEST_F(BinaryClassReadersTest, ButtonsApplyTheirNineSliceSizeAfterTheBasicValues)
{
    // "text" is given twice on purpose, and both entries reach the reader. The nine-slice width of
    // 90 differs from the plain width of 50, so the final size shows which of the two was set
    // last.
    auto* button = read<engine::ui::Button>("Button", R"({"width": 50, "height": 20, "scale9Enable": true,
        "ignoreSize": false, "scale9Width": 90, "capInsetsX": 2, "textColorR": 258, "fontSize": 12,
        "text": "go", "text": "play"})");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isScale9Enabled());
    // The closing step sizes it 50 x 20, then the nine-slice size (no height given: 0) wins.
    EXPECT_EQ(sizeText(button->getContentSize()), sizeText(Size(90, 0)));
    EXPECT_EQ(button->getCapInsetsNormalRenderer().origin.x, 2.0f);
    // The red value is cut to a byte, 258 - 256 = 2, and the green and blue left out are 255.
    EXPECT_EQ(button->getTitleColor(), Color3B(2, 255, 255));
    EXPECT_EQ(button->getTitleFontSize(), 12);
    EXPECT_EQ(button->getTitleText(), "play") << "an at-once key given twice ends with its last value";
}

TEST_F(BinaryClassReadersTest, TextKeysActAtOnceInStoredOrder)
{
    // The height comes before the width, so each key has to keep the half already set; otherwise
    // the area would end without its height of 40.
    auto* text = read<engine::ui::Text>("Text", R"({"areaHeight": 40, "areaWidth": 100, "text": "hi"})");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(sizeText(text->getTextAreaSize()), sizeText(Size(100, 40)));
    EXPECT_EQ(text->getString(), "hi");
    EXPECT_EQ(text->getFontSize(), read<engine::ui::Text>("Text", "{}")->getFontSize()) << "no default in binary";

    auto* field = read<engine::ui::TextField>("TextField", R"({"maxLength": 5, "passwordStyleText": "#"})");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getMaxLength(), 5);
    // A length by itself does not switch the limit on: the number is stored, but the options hold
    // no key that enables it.
    EXPECT_FALSE(field->isMaxLengthEnabled());
    EXPECT_EQ(field->getPasswordStyleText(), "#");
}

TEST_F(BinaryClassReadersTest, ResourceEntriesAreReadByPosition)
{
    writePng("pic.png", 20, 10, std::vector<uint8_t>(20 * 10 * 4, 200));
    // The file really exists under its two-character name, so the empty size checked below comes
    // from the reader ignoring the path and not from a missing picture.
    writePng("zz", 20, 10, std::vector<uint8_t>(20 * 10 * 4, 200));
    auto* image = read<engine::ui::ImageView>("ImageView", R"({"fileNameData": )" + entry("pic.png", 0) + "}");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(sizeText(image->getContentSize()), sizeText(Size(20, 10)));
    // A path of two characters names nothing, where JSON would load it.
    auto* unnamed = read<engine::ui::ImageView>("ImageView", R"({"fileNameData": )" + entry("zz", 0) + "}");
    EXPECT_EQ(sizeText(unnamed->getContentSize()), sizeText(Size(0, 0)));
    // An entry without its kind names nothing either.
    auto* partial = read<engine::ui::ImageView>("ImageView", R"({"fileNameData": {"path": "pic.png"}})");
    EXPECT_EQ(sizeText(partial->getContentSize()), sizeText(Size(0, 0)));

    writePng("digits.png", 240, 32, std::vector<uint8_t>(240 * 32 * 4, 255));
    // The 240 pixel strip holds ten digits of 24, starting at "0". Two characters make the atlas 2
    // * 24 = 48 wide; with an uncut 24.9 it would be 49.8.
    auto* atlas = read<engine::ui::TextAtlas>("TextAtlas", R"({"stringValue": "42", "itemWidth": 24.9,
        "itemHeight": 32, "startCharMap": "0", "charMapFileData": )" + entry("digits.png", 0) + "}");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getString(), "42");
    EXPECT_EQ(sizeText(atlas->getContentSize()), sizeText(Size(2 * 24, 32))) << "the item width is cut to 24";
}

TEST_F(BinaryClassReadersTest, ContainersTakeTheirPendingValuesAfterTheWalk)
{
    auto* panel = read<engine::ui::Layout>("Layout", R"({"colorType": 1, "bgColorR": 10, "bgColorG": 20,
        "bgColorB": 30, "bgColorOpacity": 300, "vectorY": -1, "layoutType": 2, "colorR": 5, "adaptScreen": true})");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBackGroundColorType(), engine::ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getBackGroundColor(), Color3B(10, 20, 30));
    // Opacity is cut to a byte like a colour part: 300 - 256 = 44.
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 44);
    // Only the y part was given, so x takes its default of 0.
    EXPECT_EQ(panel->getBackGroundColorVector(), Vec2(0.0f, -1.0f));
    EXPECT_EQ(panel->getLayoutType(), engine::ui::Layout::Type::HORIZONTAL);
    EXPECT_EQ(panel->getBackGroundImageColor(), Color3B(5, 255, 255));
    // The options give neither width nor height; the size comes from adaptScreen, which makes the
    // panel fill the 850 x 510 screen.
    EXPECT_EQ(sizeText(panel->getContentSize()), sizeText(Size(850, 510)));

    // The inner size is larger than the view on both axes, so it cannot be mistaken for the plain
    // 100 x 80.
    auto* scroll = read<engine::ui::ScrollView>("ScrollView", R"({"width": 100, "height": 80, "innerWidth": 300,
        "innerHeight": 400, "direction": 1, "bounceEnable": true})");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(sizeText(scroll->getInnerContainerSize()), sizeText(Size(300, 400)));
    EXPECT_EQ(scroll->getDirection(), engine::ui::ScrollView::Direction::VERTICAL);
    EXPECT_TRUE(scroll->isBounceEnabled());

    // Direction, gravity and margin have three different values, so a mix-up between their keys
    // would show in the checks.
    auto* list = read<engine::ui::ListView>("ListView", R"({"width": 100, "height": 80, "direction": 2,
        "gravity": 1, "itemMargin": 6})");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), engine::ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(list->getGravity(), engine::ui::ListView::Gravity::RIGHT);
    EXPECT_EQ(list->getItemsMargin(), 6.0f);

    // The second percent replaces the first while both are still pending, so 60 is what the slider
    // gets after the walk. The button's repeated text ends the same way by another route, each
    // value being set as it is read.
    auto* slider = read<engine::ui::Slider>("Slider", R"({"percent": 30, "percent": 60})");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 60) << "a pending key given twice keeps its later value";
}

} // namespace
