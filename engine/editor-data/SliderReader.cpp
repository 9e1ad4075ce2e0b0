/*
 * Sets up a slider from JSON options or from a binary node tree. The JSON path looks keys up by
 * name, so it fixes the order of the steps itself. The binary path receives options in the order
 * they are stored, loads textures as they arrive, and holds percent and length back until the walk
 * is over. Its widget-level properties are bracketed by saveBasicProperties and
 * applyBasicProperties.
 */
#include "engine/editor-data/SliderReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/Slider.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("SliderReader", &SliderReader::createInstance);

// Fallback for the JSON form; the binary form starts its length at 0.
const float kDefaultLength = 290.0f;

} // namespace

void SliderReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* slider = static_cast<engine::ui::Slider*>(widget);

    const bool scale9 = json->getBooleanValue(members, "scale9Enable");
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->getIntValue(members, "percent"));
    const float length = json->getFloatValue(members, "length", kDefaultLength);
    loadJsonEntry(slider, &engine::ui::Slider::loadBarTexture, members, "barFileNameData");
    if (scale9) {
        // Comes after the bar texture is loaded, because the height is read back from the slider
        // and only the width is replaced: length 290 on a slider 20 high gives 290 by 20.
        slider->setContentSize(engine::Size(length, slider->getContentSize().height));
    }
    loadJsonEntry(slider, &engine::ui::Slider::loadSlidBallTextureNormal, members, "ballNormalData");
    loadJsonEntry(slider, &engine::ui::Slider::loadSlidBallTexturePressed, members, "ballPressedData");
    loadJsonEntry(slider, &engine::ui::Slider::loadSlidBallTextureDisabled, members, "ballDisabledData");
    loadJsonEntry(slider, &engine::ui::Slider::loadProgressBarTexture, members, "progressBarData");

    setColorPropsFromJsonMembers(widget, members);
}

void SliderReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    auto* slider = static_cast<engine::ui::Slider*>(widget);
    saveBasicProperties(widget);
    // Starting from the slider's current value means a node without the key keeps its percent.
    int percent = slider->getPercent();
    float length = 0.0f;
    // The lambda captures by reference, so percent and length found during the walk are still
    // there for the steps after it.
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode& option) {
        if (key == "scale9Enable") {
            slider->setScale9Enabled(parseBoolValue(value));
        } else if (key == "percent") {
            percent = parseIntValue(value);
        } else if (key == "barFileNameData") {
            loadBinaryEntry(slider, &engine::ui::Slider::loadBarTexture, loader, option);
        } else if (key == "length") {
            length = parseFloatValue(value);
        } else if (key == "ballNormalData") {
            loadBinaryEntry(slider, &engine::ui::Slider::loadSlidBallTextureNormal, loader, option);
        } else if (key == "ballPressedData") {
            loadBinaryEntry(slider, &engine::ui::Slider::loadSlidBallTexturePressed, loader, option);
        } else if (key == "ballDisabledData") {
            loadBinaryEntry(slider, &engine::ui::Slider::loadSlidBallTextureDisabled, loader, option);
        } else if (key == "progressBarData") {
            loadBinaryEntry(slider, &engine::ui::Slider::loadProgressBarTexture, loader, option);
        }
    });
    // Tested after the walk because scale9Enable may be stored before or after length; the slider
    // itself remembers the flag.
    if (slider->isScale9Enabled()) {
        slider->setContentSize(engine::Size(length, slider->getContentSize().height));
    }
    // Applied once textures and size are in place, whatever order the options came in.
    slider->setPercent(percent);
    applyBasicProperties(widget);
}

} // namespace editor
