/*
 * Turns the layout options of a button, in JSON or binary form, into setter calls on an
 * engine::ui::Button. The JSON route looks options up by name and so fixes its own order of calls.
 * The binary route gets its options one at a time from a walk, acts at once on those that stand
 * alone, and collects the title colour, cap insets and nine-slice size in locals to set when the
 * walk is over.
 */
#include "engine/editor-data/ButtonReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/Button.h"

namespace editor {

namespace {

// The constructor of this constant does the registering during static initialisation; no other
// code here refers to it.
const engine::ObjectFactory::TypeEntry s_registration("ButtonReader", &ButtonReader::createInstance);

} // namespace

void ButtonReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    // The cast is unchecked, so the caller must pair this reader with a button.
    auto* button = static_cast<engine::ui::Button*>(widget);

    const bool scale9 = json->getBooleanValue(members, "scale9Enable");
    button->setScale9Enabled(scale9);
    if (scale9) {
        // Before the pictures, so each is cut into slices once, with these insets. A
        // button's inset width and height default to 0, not 1 as elsewhere.
        button->setCapInsets(
            engine::Rect(json->getFloatValue(members, "capInsetsX"), json->getFloatValue(members, "capInsetsY"),
                json->getFloatValue(members, "capInsetsWidth"), json->getFloatValue(members, "capInsetsHeight")));
    }
    loadJsonEntry(button, &engine::ui::Button::loadTextureNormal, members, "normalData");
    loadJsonEntry(button, &engine::ui::Button::loadTexturePressed, members, "pressedData");
    loadJsonEntry(button, &engine::ui::Button::loadTextureDisabled, members, "disabledData");
    if (scale9) {
        // Both sizes must be present: a "scale9Width" of 200 without a "scale9Height" leaves the
        // content size as it was.
        if (json->checkObjectExist(members, "scale9Width") && json->checkObjectExist(members, "scale9Height")) {
            button->setContentSize(engine::Size(json->getFloatValue(members, "scale9Width"),
                json->getFloatValue(members, "scale9Height")));
        }
    }
    // Null means the option is absent and keeps the present title; an empty text is not null and
    // is passed on.
    if (const char* text = json->getStringValue(members, "text", nullptr)) {
        button->setTitleText(text);
    }
    button->setTitleColor(jsonColor(members, "textColorR", "textColorG", "textColorB", engine::Color3B(255, 255, 255)));
    button->setTitleFontSize(static_cast<float>(json->getIntValue(members, "fontSize", 14)));
    button->setTitleFontName(json->getStringValue(members, "fontName", kDefaultFontName));

    setColorPropsFromJsonMembers(widget, members);
}

void ButtonReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    // The base reader goes through the options first; the walk below then visits the same options
    // for the button's own keys.
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* button = static_cast<engine::ui::Button*>(widget);
    saveBasicProperties(widget);
    // White is the default for each channel on its own: if "textColorR" is 0 and the other two are
    // absent, the title becomes (0, 255, 255).
    engine::Color3B titleColor(255, 255, 255);
    engine::Rect capInsets;
    engine::Size scale9Size;
    // The lambda fills the locals by reference. readBinaryCapInset both tests the key and stores
    // the value, which is why its branch is empty.
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode& option) {
        if (key == "scale9Enable") {
            button->setScale9Enabled(parseBoolValue(value));
        } else if (key == "normalData") {
            loadBinaryEntry(button, &engine::ui::Button::loadTextureNormal, loader, option);
        } else if (key == "pressedData") {
            loadBinaryEntry(button, &engine::ui::Button::loadTexturePressed, loader, option);
        } else if (key == "disabledData") {
            loadBinaryEntry(button, &engine::ui::Button::loadTextureDisabled, loader, option);
        } else if (key == "text") {
            button->setTitleText(value);
        } else if (readBinaryCapInset(key, value, capInsets)) {
        } else if (key == "scale9Width") {
            scale9Size.width = parseFloatValue(value);
        } else if (key == "scale9Height") {
            scale9Size.height = parseFloatValue(value);
        } else if (key == "textColorR") {
            titleColor.r = lowByte(parseIntValue(value));
        } else if (key == "textColorG") {
            titleColor.g = lowByte(parseIntValue(value));
        } else if (key == "textColorB") {
            titleColor.b = lowByte(parseIntValue(value));
        } else if (key == "fontSize") {
            button->setTitleFontSize(parseFloatValue(value));
        } else if (key == "fontName") {
            button->setTitleFontName(value);
        }
    });
    // The button applies its basic values first: its nine-slice size wins over "width" and "height".
    applyBasicProperties(widget);
    // The button is asked because the flag was set during the walk. Without nine-slice scaling the
    // collected insets and size are dropped.
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setContentSize(scale9Size);
    }
    // Set once here because the channels arrive as three separate options.
    button->setTitleColor(titleColor);
}

} // namespace editor
