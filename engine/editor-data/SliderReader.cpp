#include "engine/editor-data/SliderReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/Slider.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("SliderReader", &SliderReader::createInstance);

const float kDefaultLength = 290.0f;

} // namespace

SliderReader* SliderReader::getInstance()
{
    return SharedReader<SliderReader>::get();
}

engine::Ref* SliderReader::createInstance()
{
    return SharedReader<SliderReader>::create();
}

void SliderReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* slider = static_cast<engine::ui::Slider*>(widget);

    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->getIntValue(options, "percent"));
    const float length = json->getFloatValue(options, "length", kDefaultLength);
    const ResourceEntry bar = jsonResourceEntry(options, "barFileNameData");
    slider->loadBarTexture(bar.name, bar.type);
    if (scale9) {
        slider->setContentSize(engine::Size(length, slider->getContentSize().height));
    }
    const ResourceEntry ballNormal = jsonResourceEntry(options, "ballNormalData");
    slider->loadSlidBallTextureNormal(ballNormal.name, ballNormal.type);
    const ResourceEntry ballPressed = jsonResourceEntry(options, "ballPressedData");
    slider->loadSlidBallTexturePressed(ballPressed.name, ballPressed.type);
    const ResourceEntry ballDisabled = jsonResourceEntry(options, "ballDisabledData");
    slider->loadSlidBallTextureDisabled(ballDisabled.name, ballDisabled.type);
    const ResourceEntry progress = jsonResourceEntry(options, "progressBarData");
    slider->loadProgressBarTexture(progress.name, progress.type);

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
