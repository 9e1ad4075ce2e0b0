/*
 * Turns one JSON node of an old layout into a widget: the node's class name picks a row of a fixed
 * table, the row makes the object, and the row's setter copies the node's "options" into it. The
 * setters share one order: check the widget's class, apply the options common to widgets, then
 * their own, and the colour options last. The base class walks the tree, places the finished
 * widget through placeChild and then builds its children. Problems are logged, and the node or the
 * option concerned is left out instead of failing the load.
 */
#include "engine/editor-data/WidgetPropertiesReader0250.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/Color3B.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/director/Director.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/WidgetReader.h"
#include "engine/platform/TextAlignment.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextBMFont.h"
#include "engine/widgets/TextField.h"

namespace editor {

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using engine::ui::Widget;

using Setter = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);

// The classes files of this age name, and how each is made and read.
const struct {
    // Compared exactly, case included. Several names may share one maker and setter, as "Label"
    // and "TextArea" do; a name used in two rows would get the first.
    const char* classname;
    engine::ObjectFactory::Instance create;
    // A member pointer, so the table can be constant and shared while the call runs on the builder
    // that holds the current file's path and name.
    Setter setter;
} kClasses[] = {
    {"Button", &engine::ui::Button::createInstance, &WidgetPropertiesReader0250::setButtonOptions},
    {"TextButton", &engine::ui::Button::createInstance, &WidgetPropertiesReader0250::setButtonOptions},
    {"CheckBox", &engine::ui::CheckBox::createInstance, &WidgetPropertiesReader0250::setCheckBoxOptions},
    {"Label", &engine::ui::Text::createInstance, &WidgetPropertiesReader0250::setLabelOptions},
    {"TextArea", &engine::ui::Text::createInstance, &WidgetPropertiesReader0250::setLabelOptions},
    {"LabelAtlas", &engine::ui::TextAtlas::createInstance, &WidgetPropertiesReader0250::setLabelAtlasOptions},
    {"LabelBMFont", &engine::ui::TextBMFont::createInstance, &WidgetPropertiesReader0250::setLabelBMFontOptions},
    {"LoadingBar", &engine::ui::LoadingBar::createInstance, &WidgetPropertiesReader0250::setLoadingBarOptions},
    {"ScrollView", &engine::ui::ScrollView::createInstance, &WidgetPropertiesReader0250::setScrollViewOptions},
    {"DragPanel", &engine::ui::ScrollView::createInstance, &WidgetPropertiesReader0250::setScrollViewOptions},
    {"TextField", &engine::ui::TextField::createInstance, &WidgetPropertiesReader0250::setTextFieldOptions},
    {"ImageView", &engine::ui::ImageView::createInstance, &WidgetPropertiesReader0250::setImageViewOptions},
    {"Panel", &engine::ui::Layout::createInstance, &WidgetPropertiesReader0250::setPanelOptions},
    {"Slider", &engine::ui::Slider::createInstance, &WidgetPropertiesReader0250::setSliderOptions},
};

DictionaryHelper* dic()
{
    return DictionaryHelper::getInstance();
}

// A key with a value: null counts as absent, as it does for every read.
bool has(const rapidjson::Value& options, const char* key)
{
    // Relies on getSubDictionary giving a null value for a missing key too. So both {} and
    // {"text": null} count as having no "text", and the setters then leave the widget's current
    // text alone.
    return !dic()->getSubDictionary(options, key).IsNull();
}

// "fontSize" and "fontName", each when present: texts and text fields read them alike.
template <class T>
void setFontOptions(T* text, const rapidjson::Value& options)
{
    // The widget's current size is also the fallback of the read, so a "fontSize" of the wrong
    // type changes nothing.
    if (has(options, "fontSize")) {
        text->setFontSize(dic()->getIntValue(options, "fontSize", text->getFontSize()));
    }
    if (has(options, "fontName")) {
        // The fallback pointer comes from getFontName and is used within this one statement. Kept
        // in a local variable first, it could outlive a string returned by value.
        text->setFontName(dic()->getStringValue(options, "fontName", text->getFontName().c_str()));
    }
}

// The setters are public, so a caller may hand one a widget of another class.
template <class T>
T* widgetAs(Widget* widget, const char* setter)
{
    // Accepts derived classes as well, which lets setScrollViewOptions pass its scroll view on to
    // setPanelOptions. A null widget ends in the same logged null as a widget of the wrong class,
    // so callers need one test only.
    auto* typed = dynamic_cast<T*>(widget);
    if (typed == nullptr) {
        engine::log("GUIReader: %s got no widget of its class; nothing applied", setter);
    }
    return typed;
}

} // namespace

// Gives the widget with its options applied but without children and not yet in a parent; the base
// does both afterwards. Null tells the base to skip the node, and the reason has been logged by
// then.
Widget* WidgetPropertiesReader0250::widgetOfJsonNode(const rapidjson::Value& node)
{
    const char* classType = classNameOf(node);
    if (classType == nullptr) {
        return nullptr;
    }
    // A linear search is enough for a table this short. The names are C strings, so they must be
    // compared by content; == would compare addresses.
    const auto entry = std::find_if(std::begin(kClasses), std::end(kClasses),
        [classType](const auto& known) { return std::strcmp(known.classname, classType) == 0; });
    // An unknown class gets no plain widget as a substitute: with no widget there is no parent for
    // the children, so the whole branch is left out.
    if (entry == std::end(kClasses)) {
        engine::log("GUIReader: %s: class \"%s\" is unknown to layouts before 0.2.5.0; the node and its "
                    "children are skipped",
            _fileName.c_str(), classType);
        return nullptr;
    }
    // The maker returns a general object, so the cast covers two cases at once: nothing was made,
    // or what was made is no widget.
    auto* widget = dynamic_cast<Widget*>(entry->create());
    if (widget == nullptr) {
        engine::log("GUIReader: %s: a \"%s\" could not be made; the node is skipped", _fileName.c_str(), classType);
        return nullptr;
    }
    (this->*(entry->setter))(widget, dic()->getSubDictionary(node, "options"));
    return widget;
}

// Replaces the base's placement rules: the child is added as it is, with no page or item handling
// and no correction for the parent's anchor point. Positions therefore count exactly as "x" and
// "y" give them. The class table makes no page view or list view, so those fields of the parent
// are not needed; parent.widget must not be null.
void WidgetPropertiesReader0250::placeChild(const Parent& parent, Widget* child)
{
    parent.widget->addChild(child);
}

// Does nothing because this builder uses no separate reader objects: the setter from the table has
// applied the options by the time widgetOfJsonNode returns. The base declares it pure virtual, so
// it has to exist.
void WidgetPropertiesReader0250::applyReaderOptions(WidgetReaderProtocol*, Widget*, const rapidjson::Value&) {}

// Empty for the same reason; custom options have no effect in layouts built here.
void WidgetPropertiesReader0250::applyCustomOptions(const std::string&, Widget*, const rapidjson::Value&) {}

// The common part that the class setters run before their own options, so that a more specific
// value, such as a scale-9 size, can replace what is set here. Keys read without a fallback are
// written even when absent, with the dictionary helper's default; scale, rotation and visibility
// keep the widget's own value instead.
void WidgetPropertiesReader0250::setWidgetOptions(Widget* widget, const rapidjson::Value& options)
{
    // Without the key the widget keeps the mode it was made with. The mode is set before the size,
    // so the size reaches a widget that is already in its final mode.
    if (has(options, "ignoreSize")) {
        widget->ignoreContentAdaptWithSize(dic()->getBooleanValue(options, "ignoreSize"));
    }
    widget->setContentSize(Size(dic()->getFloatValue(options, "width"), dic()->getFloatValue(options, "height")));
    widget->setTag(dic()->getIntValue(options, "tag"));
    widget->setActionTag(dic()->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(dic()->getBooleanValue(options, "touchAble"));
    // Nodes without a name end up sharing the name "default", so a lookup by that name cannot tell
    // them apart.
    widget->setName(dic()->getStringValue(options, "name", "default"));
    widget->setPosition(Vec2(dic()->getFloatValue(options, "x"), dic()->getFloatValue(options, "y")));
    // Absent keys leave the widget as it is; so does a value of the wrong type.
    widget->setScaleX(dic()->getFloatValue(options, "scaleX", widget->getScaleX()));
    widget->setScaleY(dic()->getFloatValue(options, "scaleY", widget->getScaleY()));
    widget->setRotation(dic()->getFloatValue(options, "rotation", widget->getRotation()));
    widget->setVisible(dic()->getBooleanValue(options, "visible", widget->isVisible()));
    // Set before the widget has a parent; placeChild later adds the child without giving an order
    // of its own.
    widget->setLocalZOrder(dic()->getIntValue(options, "ZOrder"));
}

// The setters call this last, once textures, text and sizes are in place. The work is shared with
// the common widget reader, so a change to the colour rules there reaches these layouts too.
void WidgetPropertiesReader0250::setWidgetColorOptions(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::getInstance()->setColorPropsFromJsonDictionary(widget, options);
}

// A sprite frame is looked up by its name, a local file by its path. With _filePath "ui/" and the
// value "a.png" the result is "ui/a.png", or just "a.png" when "useMergedTexture" is true. The two
// parts are joined without a separator, so _filePath must bring its own. An empty name stays
// empty; otherwise the folder alone would pass for a picture.
std::string WidgetPropertiesReader0250::imagePath(const rapidjson::Value& options, const char* key) const
{
    const std::string name = dic()->getStringValue(options, key, "");
    if (name.empty() || imageType(options) == Widget::TextureResType::SPRITE_FRAME) {
        return name;
    }
    return _filePath + name;
}

// One flag covers the whole node: a button cannot take its normal picture from a sheet and its
// pressed one from a file. The value handed to a load call must match the form imagePath gave the
// name, which holds as both read the same options.
Widget::TextureResType WidgetPropertiesReader0250::imageType(const rapidjson::Value& options)
{
    return dic()->getBooleanValue(options, "useMergedTexture") ? Widget::TextureResType::SPRITE_FRAME
                                                               : Widget::TextureResType::LOCAL_FILE;
}

// Used by the setters here only when scale-9 drawing is on; otherwise the four keys are not read.
engine::Rect WidgetPropertiesReader0250::capInsets(const rapidjson::Value& options)
{
    return engine::Rect(dic()->getFloatValue(options, "capInsetsX"), dic()->getFloatValue(options, "capInsetsY"),
        dic()->getFloatValue(options, "capInsetsWidth"), dic()->getFloatValue(options, "capInsetsHeight"));
}

// Scale-9 mode is chosen before the pictures are loaded, and the insets and the stretched size
// follow once they are there. Keep that order when adding options.
void WidgetPropertiesReader0250::setButtonOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* button = widgetAs<engine::ui::Button>(widget, "setButtonOptions");
    if (button == nullptr) {
        return;
    }
    setWidgetOptions(button, options);
    const bool scale9 = dic()->getBooleanValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    button->loadTextures(imagePath(options, "normal"), imagePath(options, "pressed"), imagePath(options, "disabled"),
        imageType(options));
    if (scale9) {
        button->setCapInsets(capInsets(options));
        // Both sides are needed; one alone is ignored. When given, they replace the size set by
        // setWidgetOptions: width 100 and height 40 with scale9Width 200 and scale9Height 60 give
        // a button of 200 by 60.
        if (has(options, "scale9Width") && has(options, "scale9Height")) {
            button->setContentSize(
                Size(dic()->getFloatValue(options, "scale9Width"), dic()->getFloatValue(options, "scale9Height")));
        }
    }
    // An absent text leaves the title alone, while an empty string in the file sets an empty
    // title.
    if (has(options, "text")) {
        button->setTitleText(dic()->getStringValue(options, "text", ""));
    }
    // Unlike the text and the font, the title colour is set whether or not the file names one,
    // with white as the fallback.
    button->setTitleColor(
        WidgetReader::jsonColor(options, "textColorR", "textColorG", "textColorB", Color3B(255, 255, 255)));
    if (has(options, "fontSize")) {
        button->setTitleFontSize(
            static_cast<float>(dic()->getIntValue(options, "fontSize", button->getTitleFontSize())));
    }
    if (has(options, "fontName")) {
        button->setTitleFontName(dic()->getStringValue(options, "fontName", button->getTitleFontName().c_str()));
    }
    setWidgetColorOptions(button, options);
}

void WidgetPropertiesReader0250::setCheckBoxOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* checkBox = widgetAs<engine::ui::CheckBox>(widget, "setCheckBoxOptions");
    if (checkBox == nullptr) {
        return;
    }
    setWidgetOptions(checkBox, options);
    // The five pictures are told apart by position alone: box, selected box, cross, disabled box,
    // disabled cross. They are all strings, so a swapped pair would still compile.
    checkBox->loadTextures(imagePath(options, "backGroundBox"), imagePath(options, "backGroundBoxSelected"),
        imagePath(options, "frontCross"), imagePath(options, "backGroundBoxDisabled"),
        imagePath(options, "frontCrossDisabled"), imageType(options));
    checkBox->setSelectedState(dic()->getBooleanValue(options, "selectedState"));
    setWidgetColorOptions(checkBox, options);
}

void WidgetPropertiesReader0250::setImageViewOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* imageView = widgetAs<engine::ui::ImageView>(widget, "setImageViewOptions");
    if (imageView == nullptr) {
        return;
    }
    setWidgetOptions(imageView, options);
    const std::string image = imagePath(options, "fileName");
    const bool scale9 = dic()->getBooleanValue(options, "scale9Enable");
    imageView->setScale9Enabled(scale9);
    imageView->loadTexture(image, imageType(options));
    // As for a button, the scale-9 size needs both sides and replaces the common one, but here it
    // is set before the insets. Without scale-9 neither is read, and the size from "width" and
    // "height" is the last one set here.
    if (scale9) {
        if (has(options, "scale9Width") && has(options, "scale9Height")) {
            imageView->setContentSize(
                Size(dic()->getFloatValue(options, "scale9Width"), dic()->getFloatValue(options, "scale9Height")));
        }
        imageView->setCapInsets(capInsets(options));
    }
    setWidgetColorOptions(imageView, options);
}

// Serves both "Label" and "TextArea"; what makes a text an area is the presence of the area size,
// not the class name in the file.
void WidgetPropertiesReader0250::setLabelOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* text = widgetAs<engine::ui::Text>(widget, "setLabelOptions");
    if (text == nullptr) {
        return;
    }
    setWidgetOptions(text, options);
    text->setTouchScaleChangeEnabled(dic()->getBooleanValue(options, "touchScaleEnable"));
    if (has(options, "text")) {
        text->setString(dic()->getStringValue(options, "text", ""));
    }
    setFontOptions(text, options);
    // A width without a height, or the reverse, leaves the text's area as it was.
    if (has(options, "areaWidth") && has(options, "areaHeight")) {
        text->setTextAreaSize(
            Size(dic()->getFloatValue(options, "areaWidth"), dic()->getFloatValue(options, "areaHeight")));
    }
    // The text refuses (and logs) a value outside its alignments.
    if (has(options, "hAlignment")) {
        text->setTextHorizontalAlignment(static_cast<engine::TextHAlignment>(
            dic()->getIntValue(options, "hAlignment", static_cast<int>(text->getTextHorizontalAlignment()))));
    }
    // The cast itself checks nothing, so any whole number in the file gets as far as the text. The
    // current alignment is the fallback, which keeps a value of the wrong type from changing it.
    if (has(options, "vAlignment")) {
        text->setTextVerticalAlignment(static_cast<engine::TextVAlignment>(
            dic()->getIntValue(options, "vAlignment", static_cast<int>(text->getTextVerticalAlignment()))));
    }
    setWidgetColorOptions(text, options);
}

void WidgetPropertiesReader0250::setLabelAtlasOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* atlas = widgetAs<engine::ui::TextAtlas>(widget, "setLabelAtlasOptions");
    if (atlas == nullptr) {
        return;
    }
    setWidgetOptions(atlas, options);
    // The empty fallback lets one test in the condition below cover a missing file name, an empty
    // one and one of the wrong type.
    const char* charMapFile = dic()->getStringValue(options, "charMapFile", "");
    // All five values go to the atlas in a single call, so it is all or nothing: with one missing,
    // none is applied.
    const bool complete = has(options, "stringValue") && has(options, "itemWidth") && has(options, "itemHeight")
        && has(options, "startCharMap") && *charMapFile != '\0';
    if (complete) {
        // Item sizes are written in pixels of the map; the atlas takes points.
        const float scale = engine::Director::getInstance()->getContentScaleFactor();
        // For example, an "itemWidth" of 48 at a content scale of 2 gives 24 points, and 33 gives
        // 16.5, cut to 16. The map's path is built straight from _filePath, so "useMergedTexture"
        // has no say here.
        atlas->setProperty(dic()->getStringValue(options, "stringValue", ""), _filePath + charMapFile,
            WidgetReader::truncatedInt(dic()->getFloatValue(options, "itemWidth") / scale),
            WidgetReader::truncatedInt(dic()->getFloatValue(options, "itemHeight") / scale),
            dic()->getStringValue(options, "startCharMap", ""));
    } else {
        // The widget is still kept, with its common options and colour. Its name was set by
        // setWidgetOptions above, so the log line can show which node is meant.
        engine::log("GUIReader: %s: atlas text \"%s\" lacks one of \"stringValue\", \"charMapFile\", "
                    "\"itemWidth\", \"itemHeight\", \"startCharMap\"; its characters are not set",
            _fileName.c_str(), atlas->getName().c_str());
    }
    setWidgetColorOptions(atlas, options);
}

void WidgetPropertiesReader0250::setLabelBMFontOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* text = widgetAs<engine::ui::TextBMFont>(widget, "setLabelBMFontOptions");
    if (text == nullptr) {
        return;
    }
    setWidgetOptions(text, options);
    // The font file is always beside the layout file, merged texture or not.
    const std::string fontFile = dic()->getStringValue(options, "fileName", "");
    // Without this test an empty name would pass the bare folder to the widget as a font file.
    if (!fontFile.empty()) {
        text->setFntFile(_filePath + fontFile);
    }
    if (has(options, "text")) {
        text->setString(dic()->getStringValue(options, "text", ""));
    }
    setWidgetColorOptions(text, options);
}

void WidgetPropertiesReader0250::setLoadingBarOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* bar = widgetAs<engine::ui::LoadingBar>(widget, "setLoadingBarOptions");
    if (bar == nullptr) {
        return;
    }
    setWidgetOptions(bar, options);
    // The texture is loaded even when the file names none; the bar then gets an empty name.
    bar->loadTexture(imagePath(options, "texture"), imageType(options));
    // The bar refuses (and logs) an unknown direction and a percent outside 0..100.
    bar->setDirection(static_cast<engine::ui::LoadingBar::Direction>(dic()->getIntValue(options, "direction")));
    // Read as a whole number and only then widened to the float the bar takes.
    bar->setPercent(static_cast<float>(dic()->getIntValue(options, "percent")));
    setWidgetColorOptions(bar, options);
}

void WidgetPropertiesReader0250::setSliderOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* slider = widgetAs<engine::ui::Slider>(widget, "setSliderOptions");
    if (slider == nullptr) {
        return;
    }
    setWidgetOptions(slider, options);
    const bool scale9 = dic()->getBooleanValue(options, "barTextureScale9Enable");
    slider->setScale9Enabled(scale9);
    // Without a bar picture the "length" is not used either, even in scale-9 mode.
    if (has(options, "barFileName")) {
        slider->loadBarTexture(imagePath(options, "barFileName"), imageType(options));
        if (scale9) {
            // Only the width comes from "length"; the height is the one the slider has at this
            // point. A length of 200 on a slider 20 high gives 200 by 20.
            slider->setContentSize(Size(dic()->getFloatValue(options, "length"), slider->getContentSize().height));
        }
    }
    // The ball and progress pictures are loaded without a presence test, unlike the bar's, so an
    // absent key passes an empty name.
    slider->loadSlidBallTextures(imagePath(options, "ballNormal"), imagePath(options, "ballPressed"),
        imagePath(options, "ballDisabled"), imageType(options));
    slider->setPercent(dic()->getIntValue(options, "percent"));
    slider->loadProgressBarTexture(imagePath(options, "progressBarFileName"), imageType(options));
    setWidgetColorOptions(slider, options);
}

void WidgetPropertiesReader0250::setTextFieldOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* field = widgetAs<engine::ui::TextField>(widget, "setTextFieldOptions");
    if (field == nullptr) {
        return;
    }
    setWidgetOptions(field, options);
    // The current placeholder is the fallback here, so a value of the wrong type keeps it; for
    // "text" below, the same mistake sets an empty string.
    if (has(options, "placeHolder")) {
        field->setPlaceHolder(dic()->getStringValue(options, "placeHolder", field->getPlaceHolder().c_str()));
    }
    if (has(options, "text")) {
        field->setText(dic()->getStringValue(options, "text", ""));
    }
    setFontOptions(field, options);
    if (has(options, "touchSizeWidth") && has(options, "touchSizeHeight")) {
        field->setTouchSize(
            Size(dic()->getFloatValue(options, "touchSizeWidth"), dic()->getFloatValue(options, "touchSizeHeight")));
    }
    const bool maxLengthEnabled = dic()->getBooleanValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The limit counts only while it is switched on: "maxLength" 10 with "maxLengthEnable" false
    // is not read, and the field keeps the limit it was made with.
    if (maxLengthEnabled && has(options, "maxLength")) {
        field->setMaxLength(dic()->getIntValue(options, "maxLength", field->getMaxLength()));
    }
    const bool passwordEnabled = dic()->getBooleanValue(options, "passwordEnable");
    field->setPasswordEnabled(passwordEnabled);
    // The same pattern as the length limit: the mask text is looked at only in password mode, and
    // keeps its current value when absent.
    if (passwordEnabled && has(options, "passwordStyleText")) {
        field->setPasswordStyleText(
            dic()->getStringValue(options, "passwordStyleText", field->getPasswordStyleText().c_str()));
    }
    setWidgetColorOptions(field, options);
}

// Also does the panel part of a scroll view, for setScrollViewOptions, so a change here affects
// "ScrollView" and "DragPanel" nodes too.
void WidgetPropertiesReader0250::setPanelOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* panel = widgetAs<engine::ui::Layout>(widget, "setPanelOptions");
    if (panel == nullptr) {
        return;
    }
    setWidgetOptions(panel, options);
    // Scroll and list views decide their own clipping.
    if (dynamic_cast<engine::ui::ScrollView*>(panel) == nullptr
        && dynamic_cast<engine::ui::ListView*>(panel) == nullptr) {
        panel->setClippingEnabled(dic()->getBooleanValue(options, "clipAble"));
    }
    const bool scale9 = dic()->getBooleanValue(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(scale9);
    panel->setBackGroundColorVector(
        Vec2(dic()->getFloatValue(options, "vectorX"), dic()->getFloatValue(options, "vectorY")));
    // The panel refuses (and logs) an unknown colour type.
    panel->setBackGroundColorType(
        static_cast<engine::ui::Layout::BackGroundColorType>(dic()->getIntValue(options, "colorType")));
    // The start and end colours and the single colour that follows are both handed over, whatever
    // colour type was set above.
    panel->setBackGroundColor(WidgetReader::jsonColor(options, "bgStartColorR", "bgStartColorG", "bgStartColorB",
                                  Color3B()),
        WidgetReader::jsonColor(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", Color3B()));
    panel->setBackGroundColor(WidgetReader::jsonColor(options, "bgColorR", "bgColorG", "bgColorB", Color3B()));
    panel->setBackGroundColorOpacity(WidgetReader::lowByte(dic()->getIntValue(options, "bgColorOpacity")));
    panel->setBackGroundImage(imagePath(options, "backGroundImage"), imageType(options));
    // The insets are set after the image they apply to, and only in scale-9 mode.
    if (scale9) {
        panel->setBackGroundImageCapInsets(capInsets(options));
    }
    setWidgetColorOptions(panel, options);
}

void WidgetPropertiesReader0250::setScrollViewOptions(Widget* widget, const rapidjson::Value& options)
{
    auto* scrollView = widgetAs<engine::ui::ScrollView>(widget, "setScrollViewOptions");
    if (scrollView == nullptr) {
        return;
    }
    // Brings the common options with it, so setWidgetOptions is not called again here. It also
    // sets the outer size before the inner one below.
    setPanelOptions(scrollView, options);
    scrollView->setInnerContainerSize(
        Size(dic()->getFloatValue(options, "innerWidth"), dic()->getFloatValue(options, "innerHeight")));
    // Read as a number, whole or not. The view refuses (and logs) an unknown direction.
    scrollView->setDirection(static_cast<engine::ui::ScrollView::Direction>(
        WidgetReader::truncatedInt(dic()->getFloatValue(options, "direction"))));
    scrollView->setBounceEnabled(dic()->getBooleanValue(options, "bounceEnable"));
    // setPanelOptions has already applied these colours; applying the same options again here
    // keeps them the last step, as in the other setters.
    setWidgetColorOptions(scrollView, options);
}

} // namespace editor
