/*
 * Copies a text field's layout options onto the widget, from JSON or from the binary form. The
 * JSON path looks options up by name and gives several missing ones a default. The binary path
 * reacts to the keys the walk reports, so an absent key leaves the widget's value alone. Both cast
 * the widget without a check, so it must really be a TextField.
 */
#include "engine/editor-data/TextFieldReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/TextField.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("TextFieldReader", &TextFieldReader::createInstance);

} // namespace

// Base properties go first, then the field's own, and colours last; one members wrapper serves the
// lookups.
void TextFieldReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* field = static_cast<engine::ui::TextField*>(widget);

    // Without the key the widget keeps its place holder, unlike the text below, which falls back
    // to a default string.
    if (json->checkObjectExist(members, "placeHolder")) {
        field->setPlaceHolder(json->getStringValue(members, "placeHolder", "input words here"));
    }
    field->setText(json->getStringValue(members, "text", "Text Tield"));
    field->setFontSize(json->getIntValue(members, "fontSize", 20));
    field->setFontName(json->getStringValue(members, "fontName", kDefaultFontName));
    // Both sides must be present: a width of 200 without a height changes nothing here.
    if (json->checkObjectExist(members, "touchSizeWidth") && json->checkObjectExist(members, "touchSizeHeight")) {
        field->setTouchSize(engine::Size(json->getFloatValue(members, "touchSizeWidth"),
            json->getFloatValue(members, "touchSizeHeight")));
    }
    const bool maxLengthEnabled = json->getBooleanValue(members, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The limit is passed on only when enabled; an enabled limit without a number becomes 10.
    if (maxLengthEnabled) {
        field->setMaxLength(json->getIntValue(members, "maxLength", 10));
    }
    const bool passwordEnabled = json->getBooleanValue(members, "passwordEnable");
    field->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled) {
        field->setPasswordStyleText(json->getStringValue(members, "passwordStyleText", "*"));
    }

    setColorPropsFromJsonMembers(widget, members);
}

void TextFieldReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    auto* field = static_cast<engine::ui::TextField*>(widget);
    // Opens the pair that applyBasicProperties closes after the walk.
    saveBasicProperties(widget);
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode&) {
        if (key == "placeHolder") {
            field->setPlaceHolder(value);
        } else if (key == "text") {
            field->setText(value);
        } else if (key == "fontSize") {
            field->setFontSize(parseIntValue(value));
        } else if (key == "fontName") {
            field->setFontName(value);
        } else if (key == "touchSizeWidth") {
            // One side arrives at a time, so the other is read back from the widget. From (0, 0),
            // a width of 200 gives (200, 0) and a height of 40 then gives (200, 40); the reverse
            // order ends the same.
            field->setTouchSize(engine::Size(parseFloatValue(value), field->getTouchSize().height));
        } else if (key == "touchSizeHeight") {
            field->setTouchSize(engine::Size(field->getTouchSize().width, parseFloatValue(value)));
        } else if (key == "maxLengthEnable") {
            field->setMaxLengthEnabled(parseBoolValue(value));
        } else if (key == "maxLength") {
            field->setMaxLength(parseIntValue(value));
        } else if (key == "passwordEnable") {
            field->setPasswordEnabled(parseBoolValue(value));
        } else if (key == "passwordStyleText") {
            field->setPasswordStyleText(value);
        }
    });
    applyBasicProperties(widget);
}

} // namespace editor
