#include "engine/editor-data/ButtonReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/Button.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("ButtonReader", &ButtonReader::createInstance);

} // namespace

void ButtonReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* button = static_cast<engine::ui::Button*>(widget);

    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    loadJsonEntry(button, &engine::ui::Button::loadTextureNormal, options, "normalData");
    loadJsonEntry(button, &engine::ui::Button::loadTexturePressed, options, "pressedData");
    loadJsonEntry(button, &engine::ui::Button::loadTextureDisabled, options, "disabledData");
    if (scale9) {
        // A button's inset width and height default to 0, not 1 as elsewhere.
        button->setCapInsets(
            engine::Rect(json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
                json->getFloatValue(options, "capInsetsWidth"), json->getFloatValue(options, "capInsetsHeight")));
        if (json->checkObjectExist(options, "scale9Width") && json->checkObjectExist(options, "scale9Height")) {
            button->setContentSize(engine::Size(json->getFloatValue(options, "scale9Width"),
                json->getFloatValue(options, "scale9Height")));
        }
    }
    if (const char* text = json->getStringValue(options, "text", nullptr)) {
        button->setTitleText(text);
    }
    button->setTitleColor(jsonColor(options, "textColorR", "textColorG", "textColorB", engine::Color3B(255, 255, 255)));
    button->setTitleFontSize(static_cast<float>(json->getIntValue(options, "fontSize", 14)));
    button->setTitleFontName(json->getStringValue(options, "fontName", kDefaultFontName));

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
