/*
 * Applies the options that widgets have in common, from JSON or from binary layout nodes, and
 * turns resource entries, colours and cap insets into engine values. The JSON setters look keys up
 * by name and write to the widget at once. The binary setters meet the options in file order, so
 * values made of several keys are gathered in members: saveBasicProperties fills them with
 * starting values, the per-key handlers overwrite them, and applyBasicProperties writes them to
 * the widget. Those members hold one widget at a time, so this sequence must end before another
 * widget's begins.
 */
#include "engine/editor-data/WidgetReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/Color3B.h"
#include "engine/core/Log.h"
#include "engine/core/NumberUtils.h"
#include "engine/core/ObjectFactory.h"
#include "engine/director/Director.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "engine/widgets/Widget.h"

namespace editor {

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::Widget;

// Static initialisation enters createInstance under the reader's name, so that the object factory
// can make the reader from a string.
const engine::ObjectFactory::TypeEntry s_registration("WidgetReader", &WidgetReader::createInstance);

DictionaryHelper* dic()
{
    return DictionaryHelper::getInstance();
}

} // namespace

// Binary options carry their values as text, and these functions turn that text into numbers. A
// boolean is true just for the number 1: "1" is true, while "0", "2", "true" and "" are false,
// since atoi gives 0 for text without a leading number. parseBoolValue captures this and goes
// through parseIntValue at each call.
WidgetReader::WidgetReader()
    : parseIntValue([](const char* text) { return std::atoi(text); })
    , parseBoolValue([this](const char* text) { return parseIntValue(text) == 1; })
    , parseFloatValue([](const char* text) { return static_cast<float>(engine::utils::atof(text)); })
{
}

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

void WidgetReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& json)
{
    // About thirty keys of one object: indexed once, not searched for one by one.
    setPropsFromJsonMembers(widget, JsonMembers(json));
}

// "ignoreSize", "visible" and "layoutParameter" are applied only when present, so the widget
// otherwise keeps its own state. The other setters here run in any case, with a default for an
// absent key; the scales name theirs, 1, because a widget scaled by 0 would vanish.
void WidgetReader::setPropsFromJsonMembers(Widget* widget, const JsonMembers& options)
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

    // With "adaptScreen" the window size replaces "width" and "height", which are then not read at
    // all.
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

// Type 1 makes a linear parameter and type 2 a relative one. For another type the method returns
// before the margin is read, and the widget keeps the layout parameter it had.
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
    // Margin takes left, top, right, bottom; the file calls the last one "marginDown".
    layoutParameter->setMargin(engine::ui::Margin(dic()->getFloatValue(parameter, "marginLeft"),
        dic()->getFloatValue(parameter, "marginTop"), dic()->getFloatValue(parameter, "marginRight"),
        dic()->getFloatValue(parameter, "marginDown")));
    widget->setLayoutParameter(layoutParameter);
}

void WidgetReader::setColorPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& json)
{
    setColorPropsFromJsonMembers(widget, JsonMembers(json));
}

void WidgetReader::setColorPropsFromJsonMembers(Widget* widget, const JsonMembers& options)
{
    // A colour or opacity the widget has and shows already passes nothing new down to
    // its images: most widgets of a file are white and opaque, as made.
    if (dic()->checkObjectExist(options, "opacity")) {
        // Both values are compared because the displayed opacity can differ from the widget's own,
        // for instance under a translucent parent. An absent key leaves the opacity alone, unlike
        // the colour below, which falls back to white.
        const uint8_t opacity = lowByte(dic()->getIntValue(options, "opacity"));
        if (opacity != widget->getOpacity() || opacity != widget->getDisplayedOpacity()) {
            widget->setOpacity(opacity);
        }
    }
    // Each missing channel counts as 255 by itself: options with just "colorR" 10 give (10, 255,
    // 255).
    const engine::Color3B color = jsonColor(options, "colorR", "colorG", "colorB", engine::Color3B(255, 255, 255));
    if (color != widget->getColor() || color != widget->getDisplayedColor()) {
        widget->setColor(color);
    }
    setAnchorPointOptions(widget, options);
    widget->setFlippedX(dic()->getBooleanValue(options, "flipX"));
    widget->setFlippedY(dic()->getBooleanValue(options, "flipY"));
}

// Replaces just the coordinates the options name. With a current anchor of (0.5, 0.5) and
// "anchorPointX" 0 alone, the result is (0, 0.5); with neither key the setter is not called.
void WidgetReader::setAnchorPointOptions(Widget* widget, const JsonMembers& options)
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

// An absent name gives an empty path, and the null pointer never reaches resourcePathOfKind, which
// appends or converts it to a string.
std::string WidgetReader::resolveResourcePath(const rapidjson::Value& entry, const char* key, int resourceType) const
{
    const char* name = dic()->getStringValue(entry, key, nullptr);
    return name == nullptr ? std::string() : resourcePathOfKind(name, resourceType);
}

std::string WidgetReader::resourcePathOfKind(const char* name, int resourceType)
{
    // Kind 0 is a file named from the layout's folder: "ui/" and "ok.png" give "ui/ok.png". Kind 1
    // is returned as written, without the folder. Another kind gives an empty string.
    switch (resourceType) {
    case 0:
        return GUIReader::getInstance()->getFilePath() + name;
    case 1:
        return name;
    default:
        return std::string();
    }
}

// Handles the basic keys alone; names that setBasicPropFromBinary does not know, such as the
// colour keys, are passed over. Colour, opacity and anchor point are then written back as
// saveBasicProperties set them.
void WidgetReader::setPropsFromBinary(Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    saveBasicProperties(widget);
    const LayoutBinaryNode* children = options.getChildArray(loader);
    for (int i = 0; i < options.getChildNum(); ++i) {
        setBasicPropFromBinary(widget, loader, children[i]);
    }
    applyBasicProperties(widget);
}

// The same save, walk and apply sequence, but over the colour keys as well. "adaptScreen" arrives
// in the handler because neither of the two key functions claims it.
void WidgetReader::setCommonPropsFromBinary(Widget* widget, const LayoutBinaryLoader& loader,
    const LayoutBinaryNode& options)
{
    saveBasicProperties(widget);
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char*, const LayoutBinaryNode& option) {
        if (key == "adaptScreen") {
            setAdaptScreenFromBinary(loader, option);
        }
    });
    applyBasicProperties(widget);
}

// Must run before the first option of a widget is read, or values of the previous widget would
// leak into this one. Position, opacity and anchor point start from the widget, so absent keys
// leave them unchanged. Colour starts at white, so a missing channel counts as 255 as in JSON, and
// the percentages and size start at zero.
void WidgetReader::saveBasicProperties(Widget* widget)
{
    _position = widget->getPosition();
    _color = engine::Color3B::WHITE;
    widget->setColor(_color);
    _opacity = widget->getOpacity();
    _anchorPoint = widget->getAnchorPoint();
    _sizePercent = Vec2::ZERO;
    _positionPercent = Vec2::ZERO;
    _width = 0.0f;
    _height = 0.0f;
    _isAdaptScreen = false;
}

// Must run after the last option, when both halves of each pair are known. For example, "x" 10 and
// "y" 20 have been gathered in _position by now and reach the widget as one setPosition(10, 20).
void WidgetReader::applyBasicProperties(Widget* widget)
{
    widget->setPositionPercent(_positionPercent);
    widget->setSizePercent(_sizePercent);
    // Decided here and not when the key is met, so the window size wins wherever "width" and
    // "height" stand in the file.
    if (_isAdaptScreen) {
        const Size window = engine::Director::getInstance()->getWinSize();
        _width = window.width;
        _height = window.height;
    }
    widget->setColor(_color);
    widget->setOpacity(_opacity);
    // Asked after the walk, so an "ignoreSize" anywhere among the options has already taken
    // effect. A widget that sizes itself by its content keeps that size; otherwise a missing width
    // or height counts as 0.
    if (!widget->isIgnoreContentAdaptWithSize()) {
        widget->setContentSize(Size(_width, _height));
    }
    widget->setPosition(_position);
    widget->setAnchorPoint(_anchorPoint);
}

// Returns whether the key was one of the basic ones, so that a caller can offer it elsewhere.
// Values that stand alone go straight to the widget; halves of a pair wait in the members and have
// no effect until applyBasicProperties runs.
bool WidgetReader::setBasicPropFromBinary(Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& option)
{
    const std::string key = option.getName(loader);
    const char* value = option.getValue(loader);
    if (key == "ignoreSize") {
        widget->ignoreContentAdaptWithSize(parseBoolValue(value));
    } else if (key == "sizeType") {
        widget->setSizeType(static_cast<Widget::SizeType>(parseIntValue(value)));
    } else if (key == "positionType") {
        widget->setPositionType(static_cast<Widget::PositionType>(parseIntValue(value)));
    } else if (key == "sizePercentX") {
        _sizePercent.x = parseFloatValue(value);
    } else if (key == "sizePercentY") {
        _sizePercent.y = parseFloatValue(value);
    } else if (key == "positionPercentX") {
        _positionPercent.x = parseFloatValue(value);
    } else if (key == "positionPercentY") {
        _positionPercent.y = parseFloatValue(value);
    } else if (key == "width") {
        _width = parseFloatValue(value);
    } else if (key == "height") {
        _height = parseFloatValue(value);
    } else if (key == "tag") {
        widget->setTag(parseIntValue(value));
    } else if (key == "actiontag") {
        widget->setActionTag(parseIntValue(value));
    } else if (key == "touchAble") {
        widget->setTouchEnabled(parseBoolValue(value));
    } else if (key == "name") {
        // An empty name becomes "default" here, whereas in JSON a present but empty name stays
        // empty. With no "name" option at all, the widget's name is not touched.
        widget->setName(*value != '\0' ? value : "default");
    } else if (key == "x") {
        _position.x = parseFloatValue(value);
    } else if (key == "y") {
        _position.y = parseFloatValue(value);
    } else if (key == "scaleX") {
        widget->setScaleX(parseFloatValue(value));
    } else if (key == "scaleY") {
        widget->setScaleY(parseFloatValue(value));
    } else if (key == "rotation") {
        widget->setRotation(parseFloatValue(value));
    } else if (key == "visible") {
        widget->setVisible(parseBoolValue(value));
    } else if (key == "ZOrder") {
        widget->setLocalZOrder(parseIntValue(value));
    } else if (key == "layoutParameter") {
        setLayoutParameterFromBinary(widget, loader, option);
    } else {
        return false;
    }
    return true;
}

// Works like setBasicPropFromBinary for the colour keys. The flips take effect at once, while
// opacity, the colour channels and the anchor point wait for applyBasicProperties.
bool WidgetReader::setColorPropFromBinary(Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& option)
{
    const std::string key = option.getName(loader);
    const char* value = option.getValue(loader);
    if (key == "opacity") {
        _opacity = lowByte(parseIntValue(value));
    } else if (key == "colorR") {
        _color.r = lowByte(parseIntValue(value));
    } else if (key == "colorG") {
        _color.g = lowByte(parseIntValue(value));
    } else if (key == "colorB") {
        _color.b = lowByte(parseIntValue(value));
    } else if (key == "flipX") {
        widget->setFlippedX(parseBoolValue(value));
    } else if (key == "flipY") {
        widget->setFlippedY(parseBoolValue(value));
    } else if (key == "anchorPointX") {
        _anchorPoint.x = parseFloatValue(value);
    } else if (key == "anchorPointY") {
        _anchorPoint.y = parseFloatValue(value);
    } else {
        return false;
    }
    return true;
}

// Offers each option to the basic keys, then to the colour keys, and hands it to ownKeys only if
// both refuse, so a handler never sees a key such as "width" or "opacity". It neither saves nor
// applies: the caller must run saveBasicProperties before it and applyBasicProperties after it.
void WidgetReader::walkBinaryOptions(Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options,
    const BinaryOptionHandler& ownKeys)
{
    const LayoutBinaryNode* children = options.getChildArray(loader);
    for (int i = 0; i < options.getChildNum(); ++i) {
        if (!setBasicPropFromBinary(widget, loader, children[i]) && !setColorPropFromBinary(widget, loader, children[i])) {
            ownKeys(children[i].getName(loader), children[i].getValue(loader), children[i]);
        }
    }
}

// Just sets a flag; the window size is taken in applyBasicProperties.
void WidgetReader::setAdaptScreenFromBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& option)
{
    _isAdaptScreen = parseBoolValue(option.getValue(loader));
}

void WidgetReader::setLayoutParameterFromBinary(Widget* widget, const LayoutBinaryLoader& loader,
    const LayoutBinaryNode& parameter)
{
    // "type" may come after the fields that depend on it, so both kinds are filled during the walk
    // and the type picks one at the end. With "gravity" first and "type" 1 after it, the linear
    // parameter already holds its gravity.
    auto* linear = engine::ui::LinearLayoutParameter::create();
    auto* relative = engine::ui::RelativeLayoutParameter::create();
    engine::ui::Margin margin;
    // Stays -1 when there is no "type"; then, as with any number but 1 and 2, the widget's layout
    // parameter is not replaced.
    int type = -1;
    const LayoutBinaryNode* children = parameter.getChildArray(loader);
    for (int i = 0; i < parameter.getChildNum(); ++i) {
        const std::string key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (key == "type") {
            type = parseIntValue(value);
        } else if (key == "gravity") {
            linear->setGravity(static_cast<engine::ui::LinearLayoutParameter::LinearGravity>(parseIntValue(value)));
        } else if (key == "relativeName") {
            relative->setRelativeName(value);
        } else if (key == "relativeToName") {
            relative->setRelativeToWidgetName(value);
        } else if (key == "align") {
            relative->setAlign(static_cast<engine::ui::RelativeLayoutParameter::RelativeAlign>(parseIntValue(value)));
        } else if (key == "marginLeft") {
            margin.left = parseFloatValue(value);
        } else if (key == "marginTop") {
            margin.top = parseFloatValue(value);
        } else if (key == "marginRight") {
            margin.right = parseFloatValue(value);
        } else if (key == "marginDown") {
            margin.bottom = parseFloatValue(value);
        }
    }
    linear->setMargin(margin);
    relative->setMargin(margin);
    if (type == 1) {
        widget->setLayoutParameter(linear);
    } else if (type == 2) {
        widget->setLayoutParameter(relative);
    }
}

std::string WidgetReader::resolveResourcePath(const LayoutBinaryLoader& loader, const LayoutBinaryNode& entry,
    int resourceType) const
{
    // The path is the entry's first child. A name of two characters or fewer counts as none: "ab"
    // gives an empty path, while "a.b" is passed on. A missing child is treated as an empty name.
    const LayoutBinaryNode* nameNode = entry.getChild(loader, 0);
    const char* name = nameNode != nullptr ? nameNode->getValue(loader) : "";
    return std::strlen(name) <= 2 ? std::string() : resourcePathOfKind(name, resourceType);
}

// Joins path and kind of one entry. The type is changed for a sprite frame alone and otherwise
// stays as ResourceEntry is made; an unknown kind also ends with an empty name.
WidgetReader::ResourceEntry WidgetReader::jsonResourceEntry(const JsonMembers& options, const char* key) const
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

// For resources that can only be loaded as files: another kind is logged and gives an empty
// string, instead of a frame name taken for a path.
std::string WidgetReader::jsonResourceFile(const JsonMembers& options, const char* key) const
{
    const rapidjson::Value& entry = dic()->getSubDictionary(options, key);
    const int kind = dic()->getIntValue(entry, "resourceType");
    if (kind != static_cast<int>(Widget::TextureResType::LOCAL_FILE)) {
        engine::log("WidgetReader: \"%s\" of resource kind %d is not a file; nothing is loaded", key, kind);
        return std::string();
    }
    const char* path = dic()->getStringValue(entry, "path", "");
    // Without this test an empty path would return the bare folder, which a caller could not tell
    // from a file name.
    if (*path == '\0') {
        return std::string();
    }
    return GUIReader::getInstance()->getFilePath() + path;
}

// Each channel falls back to its own default, so a colour may be given in part. The overload below
// does the same on indexed members.
engine::Color3B WidgetReader::jsonColor(const rapidjson::Value& options, const char* keyR, const char* keyG,
    const char* keyB, const engine::Color3B& defaults)
{
    return engine::Color3B(lowByte(dic()->getIntValue(options, keyR, defaults.r)),
        lowByte(dic()->getIntValue(options, keyG, defaults.g)), lowByte(dic()->getIntValue(options, keyB, defaults.b)));
}

engine::Color3B WidgetReader::jsonColor(const JsonMembers& options, const char* keyR, const char* keyG,
    const char* keyB, const engine::Color3B& defaults)
{
    return engine::Color3B(lowByte(dic()->getIntValue(options, keyR, defaults.r)),
        lowByte(dic()->getIntValue(options, keyG, defaults.g)), lowByte(dic()->getIntValue(options, keyB, defaults.b)));
}

// Absent sizes count as 1, so options without cap insets still give a rectangle of 1 by 1 and not
// an empty one.
engine::Rect WidgetReader::jsonCapInsets(const JsonMembers& options)
{
    return engine::Rect(dic()->getFloatValue(options, "capInsetsX"), dic()->getFloatValue(options, "capInsetsY"),
        dic()->getFloatValue(options, "capInsetsWidth", 1.0f), dic()->getFloatValue(options, "capInsetsHeight", 1.0f));
}

// Keeps the lowest eight bits, so out-of-range numbers wrap instead of being clamped: 255 stays
// 255, 256 becomes 0, 300 becomes 44 and -1 becomes 255.
uint8_t WidgetReader::lowByte(int value)
{
    return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// Converting a float outside the range of int is undefined in C++, so the value is clamped first:
// -7.9 gives -7, and 3e9 gives 2147483520. NaN needs its own test, because fmin would ignore it
// and return the limit.
int WidgetReader::truncatedInt(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int>(std::fmax(-kLimit, std::fmin(kLimit, value)));
}

WidgetReader::ResourceEntry WidgetReader::binaryResourceEntry(const LayoutBinaryLoader& loader,
    const LayoutBinaryNode& entry) const
{
    ResourceEntry result;
    // A binary entry is read by position: child 0 is the path and child 2 the kind. Without the
    // third child the kind is unknown, so the result stays empty.
    const LayoutBinaryNode* kindNode = entry.getChild(loader, 2);
    if (kindNode == nullptr) {
        engine::log("WidgetReader: resource entry \"%s\" lacks its path or kind; nothing is loaded",
            entry.getName(loader));
        return result;
    }
    const int kind = parseIntValue(kindNode->getValue(loader));
    result.name = resolveResourcePath(loader, entry, kind);
    if (kind == static_cast<int>(Widget::TextureResType::SPRITE_FRAME)) {
        result.type = Widget::TextureResType::SPRITE_FRAME;
    }
    return result;
}

// Changes one field per call and reports whether the key was a cap inset, so a handler can chain
// it with its other keys. The caller keeps the rectangle between calls and must give it starting
// values, since fields whose keys are absent are not written.
bool WidgetReader::readBinaryCapInset(const std::string& key, const char* value, engine::Rect& insets) const
{
    if (key == "capInsetsX") {
        insets.origin.x = parseFloatValue(value);
    } else if (key == "capInsetsY") {
        insets.origin.y = parseFloatValue(value);
    } else if (key == "capInsetsWidth") {
        insets.size.width = parseFloatValue(value);
    } else if (key == "capInsetsHeight") {
        insets.size.height = parseFloatValue(value);
    } else {
        return false;
    }
    return true;
}

} // namespace editor
