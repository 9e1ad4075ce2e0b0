#include "engine/platform/Device.h"

#include "engine/core/Log.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/platform/ios/EngAccelerometerDispatcher.h"
#include "hostkit/DisplayInfo.h"
#include "hostkit/TextDrawing.h"

namespace engine {

namespace {

// "fonts/Marker Felt.ttf" is the font "Marker Felt".
std::string fontFamilyName(const std::string& fontName)
{
    std::string name = fontName.substr(fontName.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

hostkit::TextColor hostColor(const Color3B& color)
{
    return hostkit::TextColor{color.r, color.g, color.b};
}

hostkit::TextStyle textStyle(const FontDefinition& definition, Device::TextAlign align)
{
    const int code = static_cast<int>(align);
    hostkit::TextStyle style;
    style.fontName = fontFamilyName(definition.fontName);
    style.fontSize = definition.fontSize;
    style.boundsWidth = static_cast<int>(definition.dimensions.width);
    style.boundsHeight = static_cast<int>(definition.dimensions.height);
    switch (code & 0x0F) {
    case 2:
        style.hAlign = hostkit::TextHAlign::Right;
        break;
    case 3:
        style.hAlign = hostkit::TextHAlign::Center;
        break;
    default:
        style.hAlign = hostkit::TextHAlign::Left;
        break;
    }
    switch (code >> 4) {
    case 2:
        style.vAlign = hostkit::TextVAlign::Bottom;
        break;
    case 3:
        style.vAlign = hostkit::TextVAlign::Center;
        break;
    default:
        style.vAlign = hostkit::TextVAlign::Top;
        break;
    }
    style.fill = hostColor(definition.fontFillColor);
    style.strokeEnabled = definition.stroke.strokeEnabled;
    style.strokeColor = hostColor(definition.stroke.strokeColor);
    style.strokeSize = definition.stroke.strokeSize;
    return style;
}

// The text's characters; false (logged) when it is not well-formed UTF-8.
bool decodeText(const std::string& text, std::u32string& characters)
{
    characters.assign(text.size(), U'\0');
    const auto* source = reinterpret_cast<const UnicodeUtils::UTF8*>(text.data());
    char32_t* target = characters.data();
    const UnicodeUtils::ConversionResult result = UnicodeUtils::convertUTF8toUTF32(&source,
        source + text.size(), &target, characters.data() + characters.size(), UnicodeUtils::STRICT_CONVERSION);
    if (result != UnicodeUtils::CONVERSION_OK) {
        log("Device: refused text that is not well-formed UTF-8 (byte %zu of %zu)",
            static_cast<size_t>(source - reinterpret_cast<const UnicodeUtils::UTF8*>(text.data())), text.size());
        return false;
    }
    characters.resize(static_cast<size_t>(target - characters.data()));
    return true;
}

} // namespace

int Device::getDPI()
{
    return hostkit::displayDpi();
}

void Device::setAccelerometerEnabled(bool isEnabled)
{
    EngAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

bool Device::isAccelerometerEnabled()
{
    return EngAccelerometerDispatcher::sharedAccelerometerDispather()->isAccelerometerEnabled();
}

void Device::setAccelerometerInterval(float interval)
{
    EngAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

float Device::getAccelerometerInterval()
{
    return static_cast<float>(EngAccelerometerDispatcher::sharedAccelerometerDispather()->getAccelerometerInterval());
}

ByteBuffer Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
    int& width, int& height, bool& hasPremultipliedAlpha)
{
    ByteBuffer result;
    std::u32string characters;
    if (text == nullptr || *text == '\0' || !decodeText(text, characters)) {
        return result;
    }
    hostkit::TextBitmap bitmap;
    if (!hostkit::drawText(characters, textStyle(textDefinition, align), bitmap)) {
        log("Device: cannot draw the text \"%s\" in font \"%s\" at size %d", text, textDefinition.fontName.c_str(),
            textDefinition.fontSize);
        return result;
    }
    result.copy(bitmap.rgba.data(), static_cast<int64_t>(bitmap.rgba.size()));
    if (result.isNull()) {
        log("Device: no memory for a %d x %d text bitmap", bitmap.width, bitmap.height);
        return result;
    }
    width = bitmap.width;
    height = bitmap.height;
    hasPremultipliedAlpha = true;
    return result;
}

Size Device::calculateStringSize(const std::string& text, const FontDefinition& textDefinition)
{
    std::u32string characters;
    if (!decodeText(text, characters)) {
        return Size::ZERO;
    }
    const hostkit::TextSize size = hostkit::measureText(characters, textStyle(textDefinition, TextAlign::TOP_LEFT));
    return Size(static_cast<float>(size.width), static_cast<float>(size.height));
}

} // namespace engine
