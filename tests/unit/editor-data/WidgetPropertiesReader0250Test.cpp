// Layout files older than 0.2.5.0: the class names of that time, the flat option keys of
// each class, children placed as written, and malformed input refused with a log line.
// The images these files name are checked with GL in the render tests.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "engine/core/Color3B.h"
#include "engine/editor-data/WidgetPropertiesReader0250.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextBMFont.h"
#include "engine/widgets/TextField.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/editor-data/LayoutReaderFixture.h"

namespace {

using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::Widget;
using layouttest::node;
using layouttest::sizeText;

// A layout file without "version", as the older editor wrote them.
std::string olderFile(const std::string& tree)
{
    // Leaving out "version" is what sends the file to the reader for old layouts. The design size
    // matters to a root that states no size of its own.
    return R"({"designWidth": 850, "designHeight": 510, "widgetTree": )" + tree + "}";
}

std::string rootPanel(const std::string& children)
{
    // The root states 300 x 200, so the design size does not replace it. The children are the
    // inside of a JSON array, already joined by commas.
    return node("Panel", R"("name": "root", "width": 300, "height": 200)", children);
}

// Compares the dynamic type itself. A dynamic_cast would also accept derived classes, so a
// ScrollView would pass for the Layout it builds on. Null gives false, and each instance is a
// plain function whose address fits in a table.
template <class T>
bool isExactly(const Widget* widget)
{
    return widget != nullptr && typeid(*widget) == typeid(T);
}

std::string rgb(const Color3B& color)
{
    // std::to_string takes the byte-sized channels as integers, so 10 reads as "10" and not as a
    // character.
    return std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b);
}

// Runs older layouts through the whole path: the text is written to the resource folder, loaded by
// the shared layout reader and searched by widget name. The checks in the helpers do not stop a
// test, because a fatal gtest assertion cannot be used in a function that returns a value. Tests
// therefore repeat ASSERT_NE before they use a returned pointer.
class WidgetPropertiesReader0250Test : public layouttest::LayoutReaderFixture {
protected:
    // Loads an older file whose root panel holds the children; the root is checked.
    Widget* loadChildren(const std::string& children, const std::string& file = "ui/old.ExportJson")
    {
        // The default file lies in the folder "ui", which shows up in the expected log lines and
        // in paths resolved beside the layout.
        Widget* root = load(file, olderFile(rootPanel(children)));
        EXPECT_NE(root, nullptr);
        return root;
    }

    template <class T>
    T* child(Widget* root, const std::string& name)
    {
        // Null means either that no widget has the name or that it is of another class; the
        // failure message gives the name in both cases.
        auto* found = dynamic_cast<T*>(find(root, name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(WidgetPropertiesReader0250Test, ClassNamesOfOlderFilesMakeTheirWidgets)
{
    // The class name doubles as the widget's name, so one loaded tree serves all the rows. Several
    // old names share a widget: TextButton makes a Button, TextArea a Text and DragPanel a
    // ScrollView.
    const struct {
        const char* classname;
        bool (*expected)(const Widget*);
    } cases[] = {
        {"Button", &isExactly<engine::ui::Button>},
        {"TextButton", &isExactly<engine::ui::Button>},
        {"CheckBox", &isExactly<engine::ui::CheckBox>},
        {"Label", &isExactly<engine::ui::Text>},
        {"TextArea", &isExactly<engine::ui::Text>},
        {"LabelAtlas", &isExactly<engine::ui::TextAtlas>},
        {"LabelBMFont", &isExactly<engine::ui::TextBMFont>},
        {"LoadingBar", &isExactly<engine::ui::LoadingBar>},
        {"ScrollView", &isExactly<engine::ui::ScrollView>},
        {"DragPanel", &isExactly<engine::ui::ScrollView>},
        {"TextField", &isExactly<engine::ui::TextField>},
        {"ImageView", &isExactly<engine::ui::ImageView>},
        {"Panel", &isExactly<engine::ui::Layout>},
        {"Slider", &isExactly<engine::ui::Slider>},
    };
    std::string children;
    for (const auto& c : cases) {
        children += (children.empty() ? "" : ",") + node(c.classname, R"("name": ")" + std::string(c.classname) + "\"");
    }
    Widget* root = loadChildren(children);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(isExactly<engine::ui::Layout>(root));
    for (const auto& c : cases) {
        EXPECT_TRUE(c.expected(find(root, c.classname))) << c.classname;
    }
}

// An unknown class drops its whole subtree without failing the load. "Layout" and "Text" are
// refused although widgets of those classes exist, because old files call them "Panel" and
// "Label".
TEST_F(WidgetPropertiesReader0250Test, ClassesOnlyNewerFilesKnowMakeNothingAndTakeTheirChildrenWithThem)
{
    testsupport::LogCapture log;
    const std::string lost = node("Button", R"("name": "lost")");
    std::string children;
    for (const char* name : {"ListView", "PageView", "Layout", "Text", "Widget", ""}) {
        // The comma after each node is valid JSON because the "kept" button follows the last one.
        children += node(name, R"("name": "x")", lost) + ",";
    }
    Widget* root = loadChildren(children + node("Button", R"("name": "kept")"));
    ASSERT_NE(root, nullptr);
    // Counts direct children, so a "lost" button moved up to the root instead of being dropped
    // would show here.
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_NE(find(root, "kept"), nullptr);
    EXPECT_EQ(find(root, "lost"), nullptr);
    for (const char* name : {"ListView", "PageView", "Layout", "Text", "Widget"}) {
        EXPECT_TRUE(log.contains("ui/old.ExportJson: class \"" + std::string(name)
            + "\" is unknown to layouts before 0.2.5.0; the node and its children are skipped"))
            << name;
    }
}

TEST_F(WidgetPropertiesReader0250Test, CommonOptionsAndColourOptions)
{
    // The first button sets many keys but leaves out the partners of some, such as scaleY, colorG
    // and anchorPointY, to show what a missing half falls back to. The second node shows the
    // fallbacks when nothing is set.
    Widget* root = loadChildren(
        node("Button",
            R"("name": "set", "ignoreSize": false, "width": 40, "height": 20, "tag": 7, "actiontag": 9,
               "touchAble": true, "x": 10, "y": 5, "scaleX": 2, "rotation": 30, "visible": false, "ZOrder": 3,
               "opacity": 300, "colorR": 10, "anchorPointX": 0, "flipX": true)")
        + "," + node("Panel", ""));
    ASSERT_NE(root, nullptr);
    auto* set = child<engine::ui::Button>(root, "set");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(sizeText(set->getContentSize()), sizeText(Size(40.0f, 20.0f)));
    EXPECT_EQ(set->getTag(), 7);
    EXPECT_EQ(set->getActionTag(), 9);
    EXPECT_TRUE(set->isTouchEnabled());
    EXPECT_EQ(set->getPosition(), Vec2(10.0f, 5.0f));
    EXPECT_EQ(set->getScaleX(), 2.0f);
    // Without "scaleY" the vertical scale is 1; it does not follow "scaleX".
    EXPECT_EQ(set->getScaleY(), 1.0f);
    EXPECT_EQ(set->getRotation(), 30.0f);
    EXPECT_FALSE(set->isVisible());
    EXPECT_EQ(set->getLocalZOrder(), 3);
    EXPECT_EQ(set->getOpacity(), 44); // the low 8 bits of 300
    // Missing widget colour channels count as 255, unlike the panel background colours, where a
    // missing channel is 0.
    EXPECT_EQ(rgb(set->getColor()), "10,255,255");
    EXPECT_EQ(set->getAnchorPoint(), Vec2(0.0f, 0.5f)); // y kept
    EXPECT_TRUE(set->isFlippedX());
    EXPECT_FALSE(set->isFlippedY());

    // No options at all: the name "default", size (0, 0) below the root, the rest as made.
    auto* bare = child<engine::ui::Layout>(root, "default");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(sizeText(bare->getContentSize()), sizeText(Size()));
    EXPECT_EQ(bare->getPosition(), Vec2());
    EXPECT_TRUE(bare->isVisible());
    EXPECT_FALSE(bare->isTouchEnabled());
    EXPECT_EQ(bare->getScaleX(), 1.0f);
}

TEST_F(WidgetPropertiesReader0250Test, ChildrenOfEveryWidgetKeepThePositionWritten)
{
    const std::string button = node("Button", R"("name": "button", "x": 10, "y": 10)");
    // The image is 100 x 40 with its anchor in the middle. If positions were measured from the
    // anchor, the button would land at (10 - 50, 10 - 20) = (-40, -10).
    Widget* root = loadChildren(node("ImageView",
        R"("name": "image", "ignoreSize": false, "width": 100, "height": 40, "anchorPointX": 0.5, "anchorPointY": 0.5)",
        button));
    ASSERT_NE(root, nullptr);
    Widget* placed = find(root, "button");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getParent(), find(root, "image"));
    EXPECT_EQ(placed->getPosition(), Vec2(10.0f, 10.0f));
}

TEST_F(WidgetPropertiesReader0250Test, EmptyRootTakesTheDesignSize)
{
    // The root states no width or height and takes 850 x 510 from the file. A node below the root
    // in the same state gets size (0, 0), as the common options test shows.
    Widget* root = load("e.ExportJson", olderFile(node("Panel", R"("name": "root")")));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(sizeText(root->getContentSize()), sizeText(Size(850.0f, 510.0f)));
    // The design size stays available after the load under the name the file was loaded by.
    EXPECT_EQ(sizeText(reader()->getFileDesignSize("e.ExportJson")), sizeText(Size(850.0f, 510.0f)));
}

TEST_F(WidgetPropertiesReader0250Test, ButtonOptions)
{
    // The first button turns nine-slice on and states its size only through the scale9 keys. The
    // second leaves it off but carries two of those keys, which must then have no effect.
    Widget* root = loadChildren(
        node("TextButton",
            R"("name": "nine", "scale9Enable": true, "capInsetsX": 1, "capInsetsY": 2, "capInsetsWidth": 3,
               "capInsetsHeight": 4, "scale9Width": 120, "scale9Height": 50, "text": "Go", "textColorR": 10,
               "fontSize": 30, "fontName": "Marker Felt")")
        + ","
        + node("Button",
            R"("name": "plain", "ignoreSize": false, "width": 60, "height": 30, "capInsetsX": 1, "scale9Width": 120)"));
    ASSERT_NE(root, nullptr);
    auto* nine = child<engine::ui::Button>(root, "nine");
    ASSERT_NE(nine, nullptr);
    EXPECT_TRUE(nine->isScale9Enabled());
    EXPECT_EQ(sizeText(nine->getCapInsetsNormalRenderer().size), sizeText(Size(3.0f, 4.0f)));
    EXPECT_EQ(nine->getCapInsetsNormalRenderer().origin, Vec2(1.0f, 2.0f));
    // With nine-slice on, the size comes from "scale9Width" and "scale9Height"; the node has no
    // "width" or "height".
    EXPECT_EQ(sizeText(nine->getContentSize()), sizeText(Size(120.0f, 50.0f)));
    EXPECT_EQ(nine->getTitleText(), "Go");
    // Missing title colour channels count as 255, so a red of 10 alone gives 10,255,255.
    EXPECT_EQ(rgb(nine->getTitleColor()), "10,255,255");
    EXPECT_EQ(nine->getTitleFontSize(), 30);
    EXPECT_EQ(nine->getTitleFontName(), "Marker Felt");

    // Without nine-slice the cap insets and nine-slice size are not read.
    auto* plain = child<engine::ui::Button>(root, "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isScale9Enabled());
    EXPECT_EQ(plain->getCapInsetsNormalRenderer().origin, Vec2());
    EXPECT_EQ(sizeText(plain->getContentSize()), sizeText(Size(60.0f, 30.0f)));
    EXPECT_EQ(plain->getTitleText(), "");
}

TEST_F(WidgetPropertiesReader0250Test, LabelOptions)
{
    // The capture must exist before the load, since the refusals checked at the end are logged
    // while the file is read.
    testsupport::LogCapture log;
    Widget* root = loadChildren(
        node("Label",
            R"("name": "label", "touchScaleEnable": true, "text": "Hello", "fontSize": 30, "fontName": "Marker Felt",
               "areaWidth": 200, "areaHeight": 40, "hAlignment": 2, "vAlignment": 1)")
        + "," + node("TextArea", R"("name": "area", "areaWidth": 200, "hAlignment": 7, "fontSize": "big")"));
    ASSERT_NE(root, nullptr);
    auto* label = child<engine::ui::Text>(root, "label");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isTouchScaleChangeEnabled());
    EXPECT_EQ(label->getString(), "Hello");
    EXPECT_EQ(label->getFontSize(), 30);
    EXPECT_EQ(label->getFontName(), "Marker Felt");
    EXPECT_EQ(sizeText(label->getTextAreaSize()), sizeText(Size(200.0f, 40.0f)));
    // The alignment numbers index the enumeration: 0 is left, 1 centre and 2 right for the
    // horizontal one, and 1 is centre for the vertical one.
    EXPECT_EQ(label->getTextHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    EXPECT_EQ(label->getTextVerticalAlignment(), engine::TextVAlignment::CENTER);

    // One area side alone sets no area; an unknown alignment and a font size that is no
    // number are refused with a line each.
    auto* area = child<engine::ui::Text>(root, "area");
    ASSERT_NE(area, nullptr);
    // A newly made Text supplies the expected size, so the check holds if the widget's own default
    // changes.
    const int madeFontSize = engine::ui::Text::create()->getFontSize();
    EXPECT_FALSE(area->isTouchScaleChangeEnabled());
    EXPECT_EQ(sizeText(area->getTextAreaSize()), sizeText(Size()));
    // The unknown 7 leaves the alignment at left and does not stop the remaining options from
    // being read.
    EXPECT_EQ(area->getTextHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_EQ(area->getFontSize(), madeFontSize);
    EXPECT_TRUE(log.contains("horizontal alignment 7 is unknown"));
    EXPECT_TRUE(log.contains("\"fontSize\" is a string, not a 32-bit integer"));
}

TEST_F(WidgetPropertiesReader0250Test, TextFieldOptions)
{
    // The field "loose" repeats some keys without their partners: a touch width without a height,
    // and a length and a mask without their switches.
    Widget* root = loadChildren(
        node("TextField",
            R"("name": "field", "placeHolder": "your name", "text": "ab", "fontSize": 22, "fontName": "Marker Felt",
               "touchSizeWidth": 90, "touchSizeHeight": 30, "maxLengthEnable": true, "maxLength": 8,
               "passwordEnable": true, "passwordStyleText": "#")")
        + ","
        + node("TextField", R"("name": "loose", "touchSizeWidth": 90, "maxLength": 8, "passwordStyleText": "#")"));
    ASSERT_NE(root, nullptr);
    auto* field = child<engine::ui::TextField>(root, "field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "your name");
    EXPECT_EQ(field->getStringValue(), "ab");
    EXPECT_EQ(field->getFontSize(), 22);
    EXPECT_EQ(field->getFontName(), "Marker Felt");
    EXPECT_EQ(sizeText(field->getTouchSize()), sizeText(Size(90.0f, 30.0f)));
    EXPECT_TRUE(field->isMaxLengthEnabled());
    EXPECT_EQ(field->getMaxLength(), 8);
    EXPECT_TRUE(field->isPasswordEnabled());
    EXPECT_EQ(field->getPasswordStyleText(), "#");

    // The length and the mask count only while their switches are on.
    auto* loose = child<engine::ui::TextField>(root, "loose");
    ASSERT_NE(loose, nullptr);
    // An untouched TextField gives the reference values, so the ignored keys are compared with the
    // widget's real defaults and not with copied numbers.
    const engine::ui::TextField* made = engine::ui::TextField::create();
    EXPECT_EQ(sizeText(loose->getTouchSize()), sizeText(made->getTouchSize()));
    EXPECT_FALSE(loose->isMaxLengthEnabled());
    EXPECT_EQ(loose->getMaxLength(), made->getMaxLength());
    EXPECT_FALSE(loose->isPasswordEnabled());
    EXPECT_EQ(loose->getPasswordStyleText(), made->getPasswordStyleText());
}

TEST_F(WidgetPropertiesReader0250Test, PanelOptions)
{
    // The gradient panel states more keys than its colour type needs. The start, end and single
    // colours are all stored, whichever type is chosen, so each can be checked on the same widget.
    Widget* root = loadChildren(
        node("Panel",
            R"("name": "gradient", "width": 50, "height": 50, "clipAble": true, "backGroundScale9Enable": true,
               "vectorX": 1, "vectorY": 0.5, "colorType": 2, "bgStartColorR": 255, "bgStartColorG": 1,
               "bgStartColorB": 2, "bgEndColorR": 3, "bgEndColorG": 4, "bgEndColorB": 260, "bgColorR": 7,
               "bgColorOpacity": 128, "capInsetsX": 5, "capInsetsWidth": 6)")
        + "," + node("Panel", R"("name": "bare", "colorType": 9)"));
    ASSERT_NE(root, nullptr);
    auto* gradient = child<engine::ui::Layout>(root, "gradient");
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(gradient->isClippingEnabled());
    EXPECT_TRUE(gradient->isBackGroundImageScale9Enabled());
    EXPECT_EQ(gradient->getBackGroundColorVector(), Vec2(1.0f, 0.5f));
    EXPECT_EQ(gradient->getBackGroundColorType(), engine::ui::Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(rgb(gradient->getBackGroundStartColor()), "255,1,2");
    // Blue was written as 260 and keeps its low 8 bits, 260 - 256 = 4.
    EXPECT_EQ(rgb(gradient->getBackGroundEndColor()), "3,4,4");
    EXPECT_EQ(rgb(gradient->getBackGroundColor()), "7,0,0");
    EXPECT_EQ(gradient->getBackGroundColorOpacity(), 128);
    // A missing inset key is 0, so the insets become x 5, y 0, width 6 and height 0.
    EXPECT_EQ(gradient->getBackGroundImageCapInsets().origin, Vec2(5.0f, 0.0f));
    EXPECT_EQ(sizeText(gradient->getBackGroundImageCapInsets().size), sizeText(Size(6.0f, 0.0f)));

    // Absent colour keys are 0, the opacity too; an unknown colour type is refused.
    auto* bare = child<engine::ui::Layout>(root, "bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->isClippingEnabled());
    // The unknown type 9 leaves the background type at none, while the remaining keys are still
    // read.
    EXPECT_EQ(bare->getBackGroundColorType(), engine::ui::Layout::BackGroundColorType::NONE);
    EXPECT_EQ(rgb(bare->getBackGroundColor()), "0,0,0");
    EXPECT_EQ(bare->getBackGroundColorOpacity(), 0);
}

TEST_F(WidgetPropertiesReader0250Test, ScrollViewOptionsAndChildren)
{
    const std::string item = node("Button", R"("name": "item", "x": 30, "y": 40)");
    // Several keys are chosen to be corrected: clipping is turned off, the inner height of 50 is
    // below the view's 80, and the direction is no whole number.
    Widget* root = loadChildren(node("DragPanel",
        R"("name": "drag", "width": 100, "height": 80, "clipAble": false, "colorType": 1, "bgColorB": 200,
           "innerWidth": 300, "innerHeight": 50, "direction": 2.9, "bounceEnable": true, "opacity": 100)",
        item));
    ASSERT_NE(root, nullptr);
    auto* drag = child<engine::ui::ScrollView>(root, "drag");
    ASSERT_NE(drag, nullptr);
    // The view keeps its own clipping; the panel's keys apply.
    EXPECT_TRUE(drag->isClippingEnabled());
    EXPECT_EQ(drag->getBackGroundColorType(), engine::ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(rgb(drag->getBackGroundColor()), "0,0,200");
    // The inner container is never smaller than the view.
    EXPECT_EQ(sizeText(drag->getInnerContainerSize()), sizeText(Size(300.0f, 80.0f)));
    // 2.9 is cut to 2, which is horizontal; rounding would have given 3.
    EXPECT_EQ(drag->getDirection(), engine::ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_TRUE(drag->isBounceEnabled());
    EXPECT_EQ(drag->getOpacity(), 100);

    Widget* placed = find(root, "item");
    ASSERT_NE(placed, nullptr);
    // Children of a scroll view belong to its inner container, since that is the part that
    // scrolls. Code that looks for them among the view's direct children would miss them.
    EXPECT_EQ(placed->getParent(), drag->getInnerContainer());
    EXPECT_EQ(placed->getPosition(), Vec2(30.0f, 40.0f));
}

TEST_F(WidgetPropertiesReader0250Test, CheckBoxBarAndFontFileOptions)
{
    // These four classes need few keys each, so they share one layout with a single node per
    // class.
    Widget* root = loadChildren(node("CheckBox", R"("name": "check", "selectedState": true)") + ","
        + node("LoadingBar", R"("name": "bar", "direction": 1)") + ","
        + node("LabelBMFont", R"("name": "digits", "fileName": "digits.fnt", "text": "12", "useMergedTexture": true)")
        + "," + node("Slider", R"("name": "slider", "percent": 140)"));
    ASSERT_NE(root, nullptr);
    auto* check = child<engine::ui::CheckBox>(root, "check");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->getSelectedState());
    auto* bar = child<engine::ui::LoadingBar>(root, "bar");
    ASSERT_NE(bar, nullptr);
    // Direction 1 fills from the right.
    EXPECT_EQ(bar->getDirection(), engine::ui::LoadingBar::Direction::RIGHT);
    // The font file is always beside the layout file, merged texture or not.
    auto* digits = child<engine::ui::TextBMFont>(root, "digits");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getFntFile(), "ui/digits.fnt");
    EXPECT_EQ(digits->getString(), "12");
    auto* slider = child<engine::ui::Slider>(root, "slider");
    ASSERT_NE(slider, nullptr);
    // The percentage is held to at most 100, so the stated 140 becomes 100.
    EXPECT_EQ(slider->getPercent(), 100);
}

TEST_F(WidgetPropertiesReader0250Test, AtlasTextWithoutAllItsKeysIsLeftEmpty)
{
    testsupport::LogCapture log;
    // The atlas keys count as a set. The widget "half" has no "itemHeight", so its text "12" is
    // not applied either, yet the widget is still made and can be found by name.
    Widget* root = loadChildren(
        node("LabelAtlas",
            R"("name": "half", "stringValue": "12", "charMapFile": "digits.png", "itemWidth": 16, "startCharMap": "0")")
        + ","
        + node("LabelAtlas",
            R"("name": "nomap", "stringValue": "12", "charMapFile": "", "itemWidth": 16, "itemHeight": 16,
               "startCharMap": "0")"));
    ASSERT_NE(root, nullptr);
    for (const char* name : {"half", "nomap"}) {
        auto* atlas = child<engine::ui::TextAtlas>(root, name);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getString(), "") << name;
        // The message is matched up to "lacks one of", so the test does not depend on how the keys
        // are listed after it.
        EXPECT_TRUE(log.contains("atlas text \"" + std::string(name) + "\" lacks one of")) << name;
    }
}

TEST_F(WidgetPropertiesReader0250Test, MalformedNodesAreSkippedOrReadAsAbsentWithALogLine)
{
    testsupport::LogCapture log;
    // Four entries cannot become widgets: the number, the null, the node without a class name and
    // the one whose class name is a number. The panel survives although its options are an array
    // and its children an object, and so does the button whose options have the wrong types.
    Widget* root = loadChildren(R"(7, null, {"options": {"name": "nameless"}}, {"classname": 7},
        {"classname": "Panel", "options": [1, 2], "children": {"classname": "Button"}},
        {"classname": "Button", "options": {"name": "typed", "width": "wide", "height": 20, "visible": 1,
          "text": 5, "tag": 1.5, "scale9Enable": "yes", "normal": 3}})");
    ASSERT_NE(root, nullptr);
    // Only the panel and the button remain. The count also shows that one bad entry does not end
    // the reading of its siblings.
    ASSERT_EQ(root->getChildrenCount(), 2u);
    EXPECT_TRUE(log.contains("ui/old.ExportJson: a node without \"classname\" is skipped"));

    // Options that are no object are read as if there were none, so the panel gets the name
    // "default". Children that are no array are passed over.
    Widget* defaults = find(root, "default");
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getChildrenCount(), 0u);

    auto* typed = child<engine::ui::Button>(root, "typed");
    ASSERT_NE(typed, nullptr);
    // The string "wide" is read as a missing width and gives 0, without spoiling the other keys of
    // the node.
    EXPECT_EQ(typed->getContentSize().width, 0.0f);
    EXPECT_FALSE(typed->isVisible()); // only JSON true is true
    EXPECT_EQ(typed->getTitleText(), "");
    // 1.5 is a number but not an integer; it is read as absent, not cut to 1.
    EXPECT_EQ(typed->getTag(), 0);
    EXPECT_FALSE(typed->isScale9Enabled());
    EXPECT_TRUE(log.contains("\"width\" is a string, not"));
    EXPECT_TRUE(log.contains("\"tag\" is a number, not a 32-bit integer"));
}

TEST_F(WidgetPropertiesReader0250Test, UnusableRootsGiveNoWidget)
{
    // An unusable child is skipped, but an unusable root leaves nothing to return, so the whole
    // load gives null. The reason tells a root that cannot be made from a "widgetTree" that is no
    // object.
    const struct {
        const char* tree;
        const char* reason;
    } cases[] = {
        {R"({"classname": "ListView"})", "the root widget could not be made"},
        {R"({"options": {}})", "the root widget could not be made"},
        {"[]", "no \"widgetTree\" object"},
    };
    for (const auto& c : cases) {
        // A new capture per row, so a line logged for an earlier row cannot satisfy a later one;
        // the first two rows expect the same reason.
        testsupport::LogCapture log;
        EXPECT_EQ(load("r.ExportJson", olderFile(c.tree)), nullptr) << c.tree;
        EXPECT_TRUE(log.contains(std::string("r.ExportJson: ") + c.reason)) << c.tree;
    }
}

TEST_F(WidgetPropertiesReader0250Test, DeepNestingIsCut)
{
    testsupport::LogCapture log;
    std::string tree = node("Panel", R"("name": "leaf")");
    for (int i = 0; i < 200; ++i) {
        // Each pass wraps the tree made so far, so the leaf ends up 200 levels below the final
        // root.
        tree = node("Panel", "", tree);
    }
    Widget* root = load("deep.ExportJson", olderFile(tree));
    // Nesting past the limit drops the deeper widgets and keeps the ones above, so the load still
    // succeeds and the log line is the sign of the cut.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(find(root, "leaf"), nullptr);
    EXPECT_TRUE(log.contains("deep.ExportJson: widgets nested deeper than"));
}

TEST_F(WidgetPropertiesReader0250Test, ASetterGivenAnotherWidgetClassAppliesNothing)
{
    testsupport::LogCapture log;
    // The setter is called directly, since the loading path pairs a widget with the options of its
    // own class. The reader is reference counted, and release() gives up the reference that new
    // returned.
    auto* builder = new editor::WidgetPropertiesReader0250();
    rapidjson::Document options;
    options.Parse(R"({"name": "changed", "scale9Enable": true})");
    engine::ui::ImageView* image = engine::ui::ImageView::create();
    builder->setButtonOptions(image, options);
    builder->release();
    // Even "name", which is common to all widgets, is not applied: the class is checked before the
    // first option is set, so a mismatch cannot leave a widget half changed.
    EXPECT_NE(image->getName(), "changed");
    EXPECT_TRUE(log.contains("setButtonOptions got no widget of its class; nothing applied"));
}

} // namespace
