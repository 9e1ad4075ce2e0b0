// The readers of the thirteen widget classes: each class's own options with their
// defaults and order, resource entries by kind, and a layout holding every class.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/ButtonReader.h"
#include "engine/editor-data/CheckBoxReader.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/ImageViewReader.h"
#include "engine/editor-data/LayoutReader.h"
#include "engine/editor-data/ListViewReader.h"
#include "engine/editor-data/LoadingBarReader.h"
#include "engine/editor-data/PageViewReader.h"
#include "engine/editor-data/ScrollViewReader.h"
#include "engine/editor-data/SliderReader.h"
#include "engine/editor-data/TextAtlasReader.h"
#include "engine/editor-data/TextBMFontReader.h"
#include "engine/editor-data/TextFieldReader.h"
#include "engine/editor-data/TextReader.h"
#include "engine/editor-data/WidgetPropertiesReader.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextBMFont.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/WidgetSeek.h"
#include "tests/render/editor-data/LayoutRenderTest.h"
#include "tests/support/LogCapture.h"

namespace {

using editor::GUIReader;
using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::Widget;

// Origin first, then size, so Rect(0, 0, 1, 1) reads "0.000000,0.000000 1.000000x1.000000".
// Comparing text makes a failure show which of the four numbers is off.
std::string rectText(const Rect& rect)
{
    return std::to_string(rect.origin.x) + "," + std::to_string(rect.origin.y) + " " + std::to_string(rect.size.width)
        + "x" + std::to_string(rect.size.height);
}

// Same idea as rectText: a mismatch prints both sizes instead of an opaque object.
std::string sizeText(const Size& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// Offers two ways to a filled widget: read() runs a single reader on an options object without a
// layout file, and the tests that write a file go through GUIReader as a whole.
class WidgetClassReadersTest : public layoutrender::LayoutRenderTest {
protected:
    // A widget of the class made by name and filled from the options by the reader the
    // layout builder would pick for it.
    Widget* read(const std::string& className, const std::string& options)
    {
        // The parsed options live only as long as this call, so a check may look at the widget but
        // not at the JSON it came from.
        rapidjson::Document document;
        EXPECT_FALSE(document.Parse(options.c_str()).HasParseError()) << options;
        auto* widget = dynamic_cast<Widget*>(engine::ObjectFactory::getInstance()->createObject(className));
        EXPECT_NE(widget, nullptr) << className;
        // The reader's name is the engine's class name plus "Reader", so "Text" leads to
        // "TextReader". Callers therefore pass "Text" or "Layout" here, not the "Label" or "Panel"
        // written in layout files.
        editor::WidgetReaderProtocol* reader = editor::WidgetPropertiesReader::createReaderByName(className + "Reader");
        EXPECT_NE(reader, nullptr) << className;
        // The expectations above are not fatal, so the code gets here even when one of them
        // failed. Without this guard a missing widget or reader would crash the run, where now
        // only the test fails.
        if (widget != nullptr && reader != nullptr) {
            reader->setPropsFromJsonDictionary(widget, document);
        }
        return widget;
    }

    // A 20 x 10 picture.
    void writePicture(const std::string& name) const { writePng(name, 20, 10, std::vector<uint8_t>(20 * 10 * 4, 200)); }
};

TEST_F(WidgetClassReadersTest, EveryClassHasItsOneSharedReaderByName)
{
    engine::ObjectFactory* factory = engine::ObjectFactory::getInstance();
    // The pointers are held as Ref, the type the factory returns, so that the two can be compared
    // directly.
    const struct {
        const char* name;
        engine::Ref* instance;
    } readers[] = {
        {"ButtonReader", editor::ButtonReader::getInstance()},
        {"CheckBoxReader", editor::CheckBoxReader::getInstance()},
        {"ImageViewReader", editor::ImageViewReader::getInstance()},
        {"LoadingBarReader", editor::LoadingBarReader::getInstance()},
        {"SliderReader", editor::SliderReader::getInstance()},
        {"TextReader", editor::TextReader::getInstance()},
        {"TextFieldReader", editor::TextFieldReader::getInstance()},
        {"TextAtlasReader", editor::TextAtlasReader::getInstance()},
        {"TextBMFontReader", editor::TextBMFontReader::getInstance()},
        {"LayoutReader", editor::LayoutReader::getInstance()},
        {"ScrollViewReader", editor::ScrollViewReader::getInstance()},
        {"PageViewReader", editor::PageViewReader::getInstance()},
        {"ListViewReader", editor::ListViewReader::getInstance()},
    };
    GUIReader::getInstance(); // registers the names again: the first entries stay
    for (const auto& reader : readers) {
        // Asked twice for one name, the factory has to hand out the same object both times. A
        // factory function that made a new reader per call would fail here.
        EXPECT_EQ(factory->createObject(reader.name), reader.instance) << reader.name;
        EXPECT_EQ(factory->createObject(reader.name), reader.instance) << reader.name;
    }
    // Distinct classes, distinct objects, even where one reader derives from another.
    EXPECT_NE(static_cast<engine::Ref*>(editor::ListViewReader::getInstance()),
        static_cast<engine::Ref*>(editor::ScrollViewReader::getInstance()));
}

TEST_F(WidgetClassReadersTest, OwnOptionsTakeTheirDefaults)
{
    // Each row feeds one options object to read() and then checks the widget. The static_cast in a
    // check relies on className in the same row, so the two have to be changed together.
    const struct {
        const char* className;
        const char* options;
        std::function<void(Widget*)> check;
    } cases[] = {
        {"Text", "{}",
            [](Widget* w) {
                auto* text = static_cast<engine::ui::Text*>(w);
                EXPECT_EQ(text->getString(), "Text Label");
                EXPECT_EQ(text->getFontSize(), 20);
                EXPECT_EQ(text->getFontName(), "微软雅黑");
            }},
        {"Text", R"({"areaWidth": 100})",
            [](Widget* w) {
                // The text area needs both of its sides: areaWidth 100 without an areaHeight
                // leaves it at 0 x 0.
                EXPECT_EQ(sizeText(static_cast<engine::ui::Text*>(w)->getTextAreaSize()), sizeText(Size(0, 0)));
            }},
        {"TextField", R"({"maxLength": 4, "passwordEnable": true})",
            [](Widget* w) {
                auto* field = static_cast<engine::ui::TextField*>(w);
                EXPECT_EQ(field->getStringValue(), "Text Tield");
                EXPECT_FALSE(field->isMaxLengthEnabled());
                EXPECT_NE(field->getMaxLength(), 4); // not read while the limit is off
                EXPECT_TRUE(field->isPasswordEnabled());
                // The options switch the password on but give no style text, so this is the
                // default mask.
                EXPECT_EQ(field->getPasswordStyleText(), "*");
            }},
        {"TextBMFont", "{}",
            [](Widget* w) { EXPECT_EQ(static_cast<engine::ui::TextBMFont*>(w)->getString(), "Text Label"); }},
        {"Button", R"({"scale9Enable": true, "fontName": "Marker Felt"})",
            [](Widget* w) {
                auto* button = static_cast<engine::ui::Button*>(w);
                EXPECT_TRUE(button->isScale9Enabled());
                // With nine-slice on and no insets given, a button gets an empty rectangle, while
                // the image view and the loading bar below default to 0, 0, 1, 1.
                EXPECT_EQ(rectText(button->getCapInsetsNormalRenderer()), rectText(Rect(0, 0, 0, 0)));
                EXPECT_EQ(button->getTitleColor(), Color3B(255, 255, 255));
                EXPECT_EQ(button->getTitleFontSize(), 14);
                EXPECT_EQ(button->getTitleFontName(), "Marker Felt");
            }},
        {"Button", R"({"scale9Enable": 1, "capInsetsX": 5, "textColorR": 258, "textColorG": 10, "textColorB": 20})",
            [](Widget* w) {
                auto* button = static_cast<engine::ui::Button*>(w);
                EXPECT_FALSE(button->isScale9Enabled()); // only JSON true is true
                // capInsetsX 5 has no effect here, since insets count only while nine-slice is on,
                // and the number 1 did not turn it on.
                EXPECT_EQ(rectText(button->getCapInsetsNormalRenderer()), rectText(Rect()));
                // A colour channel keeps only the low byte: 258 - 256 = 2. It is not clamped to
                // 255.
                EXPECT_EQ(button->getTitleColor(), Color3B(2, 10, 20));
            }},
        {"ImageView", R"({"scale9Enable": true})",
            [](Widget* w) {
                auto* image = static_cast<engine::ui::ImageView*>(w);
                EXPECT_EQ(rectText(image->getCapInsets()), rectText(Rect(0, 0, 1, 1)));
                // No width or height is given, so the nine-slice image takes its default size of
                // 80 x 80.
                EXPECT_EQ(sizeText(image->getContentSize()), sizeText(Size(80, 80)));
            }},
        {"LoadingBar", R"({"scale9Enable": true, "width": 120, "height": 16, "direction": 1})",
            [](Widget* w) {
                auto* bar = static_cast<engine::ui::LoadingBar*>(w);
                EXPECT_EQ(rectText(bar->getCapInsets()), rectText(Rect(0, 0, 1, 1)));
                EXPECT_EQ(bar->getPercent(), 100.0f);
                EXPECT_EQ(bar->getDirection(), engine::ui::LoadingBar::Direction::RIGHT);
                EXPECT_EQ(sizeText(bar->getContentSize()), sizeText(Size(120, 16)));
            }},
        {"Slider", R"({"scale9Enable": true, "height": 18, "percent": 40})",
            [](Widget* w) {
                auto* slider = static_cast<engine::ui::Slider*>(w);
                // Only the height is given, so the width of the nine-slice bar falls back to 290.
                EXPECT_EQ(slider->getContentSize().width, 290.0f);
                EXPECT_EQ(slider->getPercent(), 40);
            }},
        {"ListView", "{}",
            [](Widget* w) {
                auto* list = static_cast<engine::ui::ListView*>(w);
                // With no "direction" a list turns horizontal, so the row after this one can use a
                // vertical result as proof that its value was read.
                EXPECT_EQ(list->getDirection(), engine::ui::ScrollView::Direction::HORIZONTAL);
                EXPECT_EQ(list->getGravity(), engine::ui::ListView::Gravity::TOP);
                EXPECT_EQ(list->getBackGroundColor(), Color3B(150, 150, 255));
            }},
        {"ListView", R"({"direction": 1.9})",
            [](Widget* w) {
                // A fractional number loses its fraction: 1.9 becomes 1, which is vertical.
                // Rounding would give 2.
                EXPECT_EQ(static_cast<engine::ui::ListView*>(w)->getDirection(),
                    engine::ui::ScrollView::Direction::VERTICAL);
            }},
        {"ScrollView", R"({"width": 100, "height": 80, "direction": 1e30})",
            [](Widget* w) {
                auto* scroll = static_cast<engine::ui::ScrollView*>(w);
                // 1e30 does not fit an integer, so the value is dropped and the view keeps the
                // direction it had.
                EXPECT_EQ(scroll->getDirection(), engine::ui::ScrollView::Direction::VERTICAL); // refused, kept
                // The inner container has defaults of its own, 200 x 200, and does not follow the
                // view's 100 x 80.
                EXPECT_EQ(sizeText(scroll->getInnerContainerSize()), sizeText(Size(200, 200)));
                EXPECT_EQ(scroll->getBackGroundColor(), Color3B(255, 150, 100));
            }},
        {"PageView", "{}",
            [](Widget* w) {
                auto* page = static_cast<engine::ui::PageView*>(w);
                // The fill defaults differ by class: 150, 150, 100 for a page view, 150, 150, 255
                // for a list, 255, 150, 100 for a scroll view and 150, 200, 255 for a plain panel.
                EXPECT_EQ(page->getBackGroundColor(), Color3B(150, 150, 100));
                EXPECT_EQ(page->getBackGroundStartColor(), Color3B(255, 255, 255));
                EXPECT_EQ(page->getBackGroundEndColor(), Color3B(255, 150, 100));
                EXPECT_EQ(page->getBackGroundColorType(), engine::ui::Layout::BackGroundColorType::SOLID);
                EXPECT_EQ(page->getBackGroundColorVector(), Vec2(0.0f, -0.5f));
                EXPECT_EQ(page->getBackGroundColorOpacity(), 100);
            }},
        {"Layout", R"({"opacity": 128, "colorG": 100, "adaptScreen": true, "width": 10, "height": 10,
                      "capInsetsX": 3, "layoutType": 1})",
            [](Widget* w) {
                auto* panel = static_cast<engine::ui::Layout*>(w);
                EXPECT_EQ(panel->getBackGroundColor(), Color3B(150, 200, 255));
                // One "opacity" entry reaches both the background picture and the panel itself,
                // and the colour entries do the same.
                EXPECT_EQ(panel->getBackGroundImageOpacity(), 128);
                EXPECT_EQ(panel->getOpacity(), 128);
                // Only colorG is given; red and blue fall back to 255 each on their own.
                EXPECT_EQ(panel->getBackGroundImageColor(), Color3B(255, 100, 255));
                EXPECT_EQ(panel->getColor(), Color3B(255, 100, 255));
                // adaptScreen wins over the written 10 x 10 and gives the panel the size of the
                // screen, 850 x 510.
                EXPECT_EQ(sizeText(panel->getContentSize()), sizeText(Size(850, 510)));
                EXPECT_EQ(rectText(panel->getBackGroundImageCapInsets()), rectText(Rect())); // nine-slice off
                EXPECT_EQ(panel->getLayoutType(), engine::ui::Layout::Type::VERTICAL);
            }},
    };
    for (const auto& c : cases) {
        // The checks are shared lambdas, so a failure alone would not name its row. The options
        // are part of the trace because several classes have more than one row.
        SCOPED_TRACE(std::string(c.className) + " " + c.options);
        Widget* widget = read(c.className, c.options);
        // read() has already reported a null widget, so the row is skipped and the remaining rows
        // still run.
        if (widget != nullptr) {
            c.check(widget);
        }
    }
}

TEST_F(WidgetClassReadersTest, ResourceEntriesLoadByKindFromTheLayoutsFolder)
{
    writePicture("ui/pic.png");
    // A path of two characters and no extension, so the picture must be recognised by its content,
    // and a short path must not be taken for an empty one.
    writePicture("ui/zz");
    // The frame takes the 8 x 6 corner of pic.png, so its size cannot be confused with the 20 x 10
    // of the whole picture.
    writeText("ui/pic.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key>
        <dict><key>framed.png</key><dict><key>frame</key><string>{{0,0},{8,6}}</string><key>offset</key>
        <string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,6}</string></dict></dict>
        <key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)");
    // The entry is a ready JSON object put in as "fileNameData", the nested form that carries the
    // resource's kind and path.
    auto image = [](const std::string& name, const std::string& entry) {
        return R"({"classname": "ImageView", "options": {"name": ")" + name + R"(", "fileNameData": )" + entry + "}}";
    };
    writeText("ui/screen.ExportJson",
        R"({"version": "1.5.0.0", "textures": ["pic.plist"], "widgetTree":
        {"classname": "Panel", "options": {"name": "root", "width": 100, "height": 100}, "children": [)"
            + image("file", R"({"resourceType": 0, "path": "pic.png"})") + ","
            + image("frame", R"({"resourceType": 1, "path": "framed.png"})") + ","
            + image("twoLetters", R"({"path": "zz"})") + ","
            + image("otherKind", R"({"resourceType": 2, "path": "pic.png"})") + ","
            + image("noPath", R"({"resourceType": 0})") + "]}}");

    Widget* root = GUIReader::getInstance()->widgetFromJsonFile("ui/screen.ExportJson");
    ASSERT_NE(root, nullptr);
    // Kind 0 is a file and kind 1 a sprite frame. A missing kind counts as 0, as "twoLetters"
    // shows. An unknown kind, or an entry without a path, loads no picture and leaves the widget
    // at 0 x 0, while the rest of the layout is still built.
    const struct {
        const char* name;
        Size size;
    } expected[] = {
        {"file", Size(20, 10)},
        {"frame", Size(8, 6)},
        {"twoLetters", Size(20, 10)},
        {"otherKind", Size(0, 0)},
        {"noPath", Size(0, 0)},
    };
    for (const auto& e : expected) {
        Widget* widget = engine::ui::WidgetSeek::findByName(root, e.name);
        ASSERT_NE(widget, nullptr) << e.name;
        EXPECT_EQ(sizeText(widget->getContentSize()), sizeText(e.size)) << e.name;
    }
}

TEST_F(WidgetClassReadersTest, TextAtlasAndBitmapFontReadFilesBesideTheLayout)
{
    // Ten cells of 24 x 32 fill the map of 240 x 32. The first atlas below gives neither a cell
    // size nor a string, so it shows the defaults of both.
    writePng("fonts/digits.png", 240, 32, std::vector<uint8_t>(240 * 32 * 4, 255));
    writeText("fonts/screen.ExportJson", R"({"version": "1.5.0.0", "widgetTree": {"classname": "Panel",
        "options": {"name": "root"}, "children": [
        {"classname": "LabelAtlas", "options": {"name": "atlas", "startCharMap": "0",
            "charMapFileData": {"resourceType": 0, "path": "digits.png"}}},
        {"classname": "LabelAtlas", "options": {"name": "frameAtlas", "stringValue": "42",
            "charMapFileData": {"resourceType": 1, "path": "digits.png"}}},
        {"classname": "LabelBMFont", "options": {"name": "bitmap", "text": "7",
            "fileNameData": {"resourceType": 1, "path": "none.fnt"}}}]}})");

    // Capturing has to start before the load, because the message checked at the end is written
    // while the file is read.
    testsupport::LogCapture log;
    Widget* root = GUIReader::getInstance()->widgetFromJsonFile("fonts/screen.ExportJson");
    ASSERT_NE(root, nullptr);
    auto* atlas = static_cast<engine::ui::TextAtlas*>(engine::ui::WidgetSeek::findByName(root, "atlas"));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getString(), "12345678");
    // Eight default characters of 24 points each make a width of 192, and one row makes the height
    // of 32.
    EXPECT_EQ(sizeText(atlas->getContentSize()), sizeText(Size(8 * 24, 32)));
    auto* frameAtlas = static_cast<engine::ui::TextAtlas*>(engine::ui::WidgetSeek::findByName(root, "frameAtlas"));
    ASSERT_NE(frameAtlas, nullptr);
    EXPECT_EQ(frameAtlas->getString(), ""); // sprite-frame char maps are not read
    auto* bitmap = static_cast<engine::ui::TextBMFont*>(engine::ui::WidgetSeek::findByName(root, "bitmap"));
    ASSERT_NE(bitmap, nullptr);
    // A bitmap font of kind 1 is not loaded either, so no font file is set, yet the text "7" still
    // reaches the widget.
    EXPECT_EQ(bitmap->getFntFile(), "");
    EXPECT_EQ(bitmap->getString(), "7");
    // The message names the option and its kind, which lets whoever wrote the layout find the
    // entry that was passed over.
    EXPECT_TRUE(log.contains("\"charMapFileData\" of resource kind 1 is not a file"));
}

// A widget class of the application: a panel with a label of its own options.
class Badge : public engine::ui::Layout {
public:
    // The registration takes this as a plain function, so it is static and returns the base Ref.
    // The badge comes back autoreleased: the caller does not own it and has to retain it, for
    // instance by adding it to a parent, to keep it past the next drain of the pool.
    static engine::Ref* createInstance()
    {
        auto* badge = new Badge();
        badge->init();
        badge->autorelease();
        return badge;
    }
    std::string label;
};

// Derives from Ref so that the registration can keep it alive by its reference count until the
// layout is read.
class BadgeParser : public engine::Ref {
public:
    void setProps(const std::string&, Widget* widget, const rapidjson::Value& options)
    {
        // The options here are the object parsed from the "customProperty" string, not the
        // widget's common options. "label" has to be present and a string, since rapidjson asserts
        // on anything else. The cast holds because this parser is registered for "Badge" alone,
        // whose widgets createInstance makes.
        static_cast<Badge*>(widget)->label = options["label"].GetString();
    }
};

TEST_F(WidgetClassReadersTest, ALayoutOfEveryClassAndACustomOneBuildsWithItsReaders)
{
    auto* parser = new BadgeParser();
    // Must come before the load, since the builder looks up the class and its parser by the name
    // "Badge" as it meets the widget.
    GUIReader::getInstance()->registerTypeAndCallBack("Badge", &Badge::createInstance, parser,
        editor::parseSelector(&BadgeParser::setProps));
    // Gives up the test's own reference. Releasing before the registration would bring the count
    // to zero and leave the callback with a dead object.
    parser->release();

    // Pairs the name written in a layout with the engine class it must become. Some differ:
    // "Label" builds a Text, "LabelAtlas" a TextAtlas and "LabelBMFont" a TextBMFont. The
    // dynamic_cast checks the object really made, not its name.
    const struct {
        const char* editorClass;
        std::function<bool(Widget*)> isClass;
    } classes[] = {
        {"Button", [](Widget* w) { return dynamic_cast<engine::ui::Button*>(w) != nullptr; }},
        {"CheckBox", [](Widget* w) { return dynamic_cast<engine::ui::CheckBox*>(w) != nullptr; }},
        {"ImageView", [](Widget* w) { return dynamic_cast<engine::ui::ImageView*>(w) != nullptr; }},
        {"Label", [](Widget* w) { return dynamic_cast<engine::ui::Text*>(w) != nullptr; }},
        {"LabelAtlas", [](Widget* w) { return dynamic_cast<engine::ui::TextAtlas*>(w) != nullptr; }},
        {"LabelBMFont", [](Widget* w) { return dynamic_cast<engine::ui::TextBMFont*>(w) != nullptr; }},
        {"LoadingBar", [](Widget* w) { return dynamic_cast<engine::ui::LoadingBar*>(w) != nullptr; }},
        {"Slider", [](Widget* w) { return dynamic_cast<engine::ui::Slider*>(w) != nullptr; }},
        {"TextField", [](Widget* w) { return dynamic_cast<engine::ui::TextField*>(w) != nullptr; }},
        {"ScrollView", [](Widget* w) { return dynamic_cast<engine::ui::ScrollView*>(w) != nullptr; }},
        {"ListView", [](Widget* w) { return dynamic_cast<engine::ui::ListView*>(w) != nullptr; }},
        {"PageView", [](Widget* w) { return dynamic_cast<engine::ui::PageView*>(w) != nullptr; }},
        {"Badge", [](Widget* w) { return dynamic_cast<Badge*>(w) != nullptr; }},
    };
    std::string children;
    for (const auto& c : classes) {
        // "customProperty" is a string that itself holds JSON, hence the escaped quotes. Only the
        // badge gets one.
        std::string custom =
            std::string(c.editorClass) == "Badge" ? R"(, "customProperty": "{\"label\": \"new\"}")" : "";
        // The prefix gives each widget a name of its own to search for. A slider becomes
        // {"classname": "Slider", "options": {"name": "w_Slider", "tag": 3}}.
        children += std::string(children.empty() ? "" : ",") + R"({"classname": ")" + c.editorClass
            + R"(", "options": {"name": "w_)" + c.editorClass + R"(", "tag": 3)" + custom + "}}";
    }
    writeText("all.ExportJson",
        R"({"version": "1.5.0.0", "widgetTree": {"classname": "Panel",
        "options": {"name": "root"}, "children": [)"
            + children + "]}}");

    testsupport::LogCapture log;
    Widget* root = GUIReader::getInstance()->widgetFromJsonFile("all.ExportJson");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<engine::ui::Layout*>(root), nullptr);
    for (const auto& c : classes) {
        Widget* widget = engine::ui::WidgetSeek::findByName(root, std::string("w_") + c.editorClass);
        ASSERT_NE(widget, nullptr) << c.editorClass;
        EXPECT_TRUE(c.isClass(widget)) << c.editorClass;
        // The tag is a common option, so finding it shows that a class's own reader still applies
        // the shared ones.
        EXPECT_EQ(widget->getTag(), 3) << c.editorClass;
    }
    // The custom class got the panel's reader (its defaults) and its own options.
    auto* badge = static_cast<Badge*>(engine::ui::WidgetSeek::findByName(root, "w_Badge"));
    EXPECT_EQ(badge->label, "new");
    // The layout gives the badge no colour, so 150, 200, 255 can only be the default that the
    // panel's reader sets.
    EXPECT_EQ(badge->getBackGroundColor(), Color3B(150, 200, 255));
    // Every built-in class has its reader: none falls back to the common options alone.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("common options only"), std::string::npos) << line;
    }
}

} // namespace
