#include "engine/editor-data/WidgetReader.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Color3B.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/director/Director.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "engine/widgets/Widget.h"

namespace editor {

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::Widget;

const engine::ObjectFactory::TypeEntry s_registration("WidgetReader", &WidgetReader::createInstance);

DictionaryHelper* dic()
{
    return DictionaryHelper::getInstance();
}

} // namespace

WidgetReader* WidgetReader::getInstance()
{
    return SharedReader<WidgetReader>::get();
}

engine::Ref* WidgetReader::createInstance()
{
    return SharedReader<WidgetReader>::create();
}

void WidgetReader::destroyInstance()
{
    SharedReader<WidgetReader>::destroy();
}

void WidgetReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    if (dic()->checkObjectExist(options, "ignoreSize")) {
        widget->ignoreContentAdaptWithSize(dic()->getBooleanValue(options, "ignoreSize"));
    }
    widget->setSizeType(static_cast<Widget::SizeType>(dic()->getIntValue(options, "sizeType")));
    widget->setPositionType(static_cast<Widget::PositionType>(dic()->getIntValue(options, "positionType")));
    widget->setSizePercent(
        Vec2(dic()->getFloatValue(options, "sizePercentX"), dic()->getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(
        Vec2(dic()->getFloatValue(options, "positionPercentX"), dic()->getFloatValue(options, "positionPercentY")));

    const Size size = dic()->getBooleanValue(options, "adaptScreen")
        ? engine::Director::getInstance()->getWinSize()
        : Size(dic()->getFloatValue(options, "width"), dic()->getFloatValue(options, "height"));
    widget->setContentSize(size);

    widget->setTag(dic()->getIntValue(options, "tag"));
    widget->setActionTag(dic()->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(dic()->getBooleanValue(options, "touchAble"));
    // An absent name is "default"; a present empty one stays empty.
    widget->setName(dic()->getStringValue(options, "name", "default"));
    widget->setPosition(Vec2(dic()->getFloatValue(options, "x"), dic()->getFloatValue(options, "y")));
    widget->setScaleX(dic()->getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(dic()->getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(dic()->getFloatValue(options, "rotation"));
    if (dic()->checkObjectExist(options, "visible")) {
        widget->setVisible(dic()->getBooleanValue(options, "visible"));
    }
    widget->setLocalZOrder(dic()->getIntValue(options, "ZOrder"));

    if (dic()->checkObjectExist(options, "layoutParameter")) {
        setLayoutParameterOptions(widget, dic()->getSubDictionary(options, "layoutParameter"));
    }
}

void WidgetReader::setLayoutParameterOptions(Widget* widget, const rapidjson::Value& parameter)
{
    engine::ui::LayoutParameter* layoutParameter = nullptr;
    switch (dic()->getIntValue(parameter, "type")) {
    case 1: {
        auto* linear = engine::ui::LinearLayoutParameter::create();
        linear->setGravity(
            static_cast<engine::ui::LinearLayoutParameter::LinearGravity>(dic()->getIntValue(parameter, "gravity")));
        layoutParameter = linear;
        break;
    }
    case 2: {
        auto* relative = engine::ui::RelativeLayoutParameter::create();
        relative->setRelativeName(dic()->getStringValue(parameter, "relativeName", ""));
        relative->setRelativeToWidgetName(dic()->getStringValue(parameter, "relativeToName", ""));
        relative->setAlign(
            static_cast<engine::ui::RelativeLayoutParameter::RelativeAlign>(dic()->getIntValue(parameter, "align")));
        layoutParameter = relative;
        break;
    }
    default:
        return;
    }
    layoutParameter->setMargin(engine::ui::Margin(dic()->getFloatValue(parameter, "marginLeft"),
        dic()->getFloatValue(parameter, "marginTop"), dic()->getFloatValue(parameter, "marginRight"),
        dic()->getFloatValue(parameter, "marginDown")));
    widget->setLayoutParameter(layoutParameter);
}

void WidgetReader::setColorPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    if (dic()->checkObjectExist(options, "opacity")) {
        widget->setOpacity(lowByte(dic()->getIntValue(options, "opacity")));
    }
    widget->setColor(jsonColor(options, "colorR", "colorG", "colorB", engine::Color3B(255, 255, 255)));
    setAnchorPointOptions(widget, options);
    widget->setFlippedX(dic()->getBooleanValue(options, "flipX"));
    widget->setFlippedY(dic()->getBooleanValue(options, "flipY"));
}

void WidgetReader::setAnchorPointOptions(Widget* widget, const rapidjson::Value& options)
{
    const bool hasX = dic()->checkObjectExist(options, "anchorPointX");
    const bool hasY = dic()->checkObjectExist(options, "anchorPointY");
    if (!hasX && !hasY) {
        return;
    }
    const Vec2& current = widget->getAnchorPoint();
    widget->setAnchorPoint(Vec2(hasX ? dic()->getFloatValue(options, "anchorPointX", current.x) : current.x,
        hasY ? dic()->getFloatValue(options, "anchorPointY", current.y) : current.y));
}

std::string WidgetReader::resolveResourcePath(const rapidjson::Value& entry, const char* key, int resourceType) const
{
    const char* name = dic()->getStringValue(entry, key, nullptr);
    if (name == nullptr) {
        return std::string();
    }
    switch (resourceType) {
    case 0:
        return GUIReader::getInstance()->getFilePath() + name;
    case 1:
        return name;
    default:
        return std::string();
    }
}

WidgetReader::ResourceEntry WidgetReader::jsonResourceEntry(const rapidjson::Value& options, const char* key) const
{
    const rapidjson::Value& entry = dic()->getSubDictionary(options, key);
    const int kind = dic()->getIntValue(entry, "resourceType");
    ResourceEntry result;
    result.name = resolveResourcePath(entry, "path", kind);
    if (kind == static_cast<int>(Widget::TextureResType::SPRITE_FRAME)) {
        result.type = Widget::TextureResType::SPRITE_FRAME;
    }
    return result;
}

std::string WidgetReader::jsonResourceFile(const rapidjson::Value& options, const char* key) const
{
    const rapidjson::Value& entry = dic()->getSubDictionary(options, key);
    const int kind = dic()->getIntValue(entry, "resourceType");
    if (kind != static_cast<int>(Widget::TextureResType::LOCAL_FILE)) {
        engine::log("WidgetReader: \"%s\" of resource kind %d is not a file; nothing is loaded", key, kind);
        return std::string();
    }
    const char* path = dic()->getStringValue(entry, "path", "");
    if (*path == '\0') {
        return std::string();
    }
    return GUIReader::getInstance()->getFilePath() + path;
}

engine::Color3B WidgetReader::jsonColor(const rapidjson::Value& options, const char* keyR, const char* keyG,
    const char* keyB, const engine::Color3B& defaults)
{
    return engine::Color3B(lowByte(dic()->getIntValue(options, keyR, defaults.r)),
        lowByte(dic()->getIntValue(options, keyG, defaults.g)), lowByte(dic()->getIntValue(options, keyB, defaults.b)));
}

engine::Rect WidgetReader::jsonCapInsets(const rapidjson::Value& options)
{
    return engine::Rect(dic()->getFloatValue(options, "capInsetsX"), dic()->getFloatValue(options, "capInsetsY"),
        dic()->getFloatValue(options, "capInsetsWidth", 1.0f), dic()->getFloatValue(options, "capInsetsHeight", 1.0f));
}

uint8_t WidgetReader::lowByte(int value)
{
    return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

int WidgetReader::truncatedInt(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int>(std::fmax(-kLimit, std::fmin(kLimit, value)));
}

} // namespace editor
