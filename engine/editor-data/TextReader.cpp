/*
 * Copies a label's layout options onto a Text widget, from JSON or from the binary form. Both
 * paths bracket the text changes with beginChanges and endChanges and send the font name through
 * fontNameFor. JSON fills in a default string, size and font, while the binary path touches just
 * the properties whose keys it meets. The widget is cast without a check and must be a Text.
 */
#include "engine/editor-data/TextReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/widgets/Text.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("TextReader", &TextReader::createInstance);

} // namespace

void TextReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* text = static_cast<engine::ui::Text*>(widget);

    text->setTouchScaleChangeEnabled(json->getBooleanValue(members, "touchScaleEnable"));
    // Laid out once with every property, not once per property.
    text->beginChanges();
    // String, size and font are set even when their keys are missing, so a reused widget does not
    // keep older values for them.
    text->setString(json->getStringValue(members, "text", "Text Label"));
    text->setFontSize(json->getIntValue(members, "fontSize", 20));
    text->setFontName(fontNameFor(json->getStringValue(members, "fontName", kDefaultFontName)));
    // The area needs both sides; with one missing, the widget's present area stays.
    if (json->checkObjectExist(members, "areaWidth") && json->checkObjectExist(members, "areaHeight")) {
        text->setTextAreaSize(
            engine::Size(json->getFloatValue(members, "areaWidth"), json->getFloatValue(members, "areaHeight")));
    }
    // The stored number is cast as it stands, so it has to match the values of the alignment enum.
    if (json->checkObjectExist(members, "hAlignment")) {
        text->setTextHorizontalAlignment(static_cast<engine::TextHAlignment>(json->getIntValue(members, "hAlignment")));
    }
    if (json->checkObjectExist(members, "vAlignment")) {
        text->setTextVerticalAlignment(static_cast<engine::TextVAlignment>(json->getIntValue(members, "vAlignment")));
    }
    text->endChanges();

    setColorPropsFromJsonMembers(widget, members);
}

// Joins path and name without adding a separator, so the path must end in its own. With path "ui/"
// and name "a.ttf" the result is "ui/a.ttf" if that file exists, else "a.ttf".
std::string TextReader::fontNameFor(const std::string& fontName)
{
    // A font file shipped beside the layout wins over a system font of the same name.
    const std::string besideLayout = GUIReader::getInstance()->getFilePath() + fontName;
    return engine::FileUtils::getInstance()->isFileExistRemembered(besideLayout) ? besideLayout : fontName;
}

void TextReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    auto* text = static_cast<engine::ui::Text*>(widget);
    saveBasicProperties(widget);
    // Keys come one by one, so the bracket spans the whole walk; endChanges below must match it.
    text->beginChanges();
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode&) {
        if (key == "touchScaleEnable") {
            text->setTouchScaleChangeEnabled(parseBoolValue(value));
        } else if (key == "text") {
            text->setString(value);
        } else if (key == "fontSize") {
            text->setFontSize(parseIntValue(value));
        } else if (key == "fontName") {
            text->setFontName(fontNameFor(value));
        } else if (key == "areaWidth") {
            // Keeps the height already on the widget, so width and height may come in either
            // order.
            text->setTextAreaSize(engine::Size(parseFloatValue(value), text->getTextAreaSize().height));
        } else if (key == "areaHeight") {
            text->setTextAreaSize(engine::Size(text->getTextAreaSize().width, parseFloatValue(value)));
        } else if (key == "hAlignment") {
            text->setTextHorizontalAlignment(static_cast<engine::TextHAlignment>(parseIntValue(value)));
        } else if (key == "vAlignment") {
            text->setTextVerticalAlignment(static_cast<engine::TextVAlignment>(parseIntValue(value)));
        }
    });
    text->endChanges();
    applyBasicProperties(widget);
}

} // namespace editor
