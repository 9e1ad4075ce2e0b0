#include "engine/editor-data/TextFieldReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/TextField.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("TextFieldReader", &TextFieldReader::createInstance);

} // namespace

void TextFieldReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* field = static_cast<engine::ui::TextField*>(widget);

    if (json->checkObjectExist(options, "placeHolder")) {
        field->setPlaceHolder(json->getStringValue(options, "placeHolder", "input words here"));
    }
    field->setText(json->getStringValue(options, "text", "Text Tield"));
    field->setFontSize(json->getIntValue(options, "fontSize", 20));
    field->setFontName(json->getStringValue(options, "fontName", kDefaultFontName));
    if (json->checkObjectExist(options, "touchSizeWidth") && json->checkObjectExist(options, "touchSizeHeight")) {
        field->setTouchSize(engine::Size(json->getFloatValue(options, "touchSizeWidth"),
            json->getFloatValue(options, "touchSizeHeight")));
    }
    const bool maxLengthEnabled = json->getBooleanValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    if (maxLengthEnabled) {
        field->setMaxLength(json->getIntValue(options, "maxLength", 10));
    }
    const bool passwordEnabled = json->getBooleanValue(options, "passwordEnable");
    field->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled) {
        field->setPasswordStyleText(json->getStringValue(options, "passwordStyleText", "*"));
    }

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
