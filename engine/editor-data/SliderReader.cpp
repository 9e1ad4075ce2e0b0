#include "engine/editor-data/SliderReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/Slider.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("SliderReader", &SliderReader::createInstance);

const float kDefaultLength = 290.0f;

} // namespace

void SliderReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* slider = static_cast<engine::ui::Slider*>(widget);

    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->getIntValue(options, "percent"));
    const float length = json->getFloatValue(options, "length", kDefaultLength);
    loadJsonEntry(slider, &engine::ui::Slider::loadBarTexture, options, "barFileNameData");
    if (scale9) {
        slider->setContentSize(engine::Size(length, slider->getContentSize().height));
    }
    loadJsonEntry(slider, &engine::ui::Slider::loadSlidBallTextureNormal, options, "ballNormalData");
    loadJsonEntry(slider, &engine::ui::Slider::loadSlidBallTexturePressed, options, "ballPressedData");
    loadJsonEntry(slider, &engine::ui::Slider::loadSlidBallTextureDisabled, options, "ballDisabledData");
    loadJsonEntry(slider, &engine::ui::Slider::loadProgressBarTexture, options, "progressBarData");

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
