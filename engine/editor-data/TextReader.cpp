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
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* text = static_cast<engine::ui::Text*>(widget);

    text->setTouchScaleChangeEnabled(json->getBooleanValue(options, "touchScaleEnable"));
    // Laid out once with every property, not once per property.
    text->beginChanges();
    text->setString(json->getStringValue(options, "text", "Text Label"));
    text->setFontSize(json->getIntValue(options, "fontSize", 20));
    text->setFontName(fontNameFor(json->getStringValue(options, "fontName", kDefaultFontName)));
    if (json->checkObjectExist(options, "areaWidth") && json->checkObjectExist(options, "areaHeight")) {
        text->setTextAreaSize(
            engine::Size(json->getFloatValue(options, "areaWidth"), json->getFloatValue(options, "areaHeight")));
    }
    if (json->checkObjectExist(options, "hAlignment")) {
        text->setTextHorizontalAlignment(static_cast<engine::TextHAlignment>(json->getIntValue(options, "hAlignment")));
    }
    if (json->checkObjectExist(options, "vAlignment")) {
        text->setTextVerticalAlignment(static_cast<engine::TextVAlignment>(json->getIntValue(options, "vAlignment")));
    }
    text->endChanges();

    setColorPropsFromJsonDictionary(widget, options);
}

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
