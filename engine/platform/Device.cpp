/*
 * Serves device queries by forwarding them: the DPI to hostkit, the accelerometer calls to one
 * shared dispatcher, and the text calls to hostkit's text drawing. The text calls follow one path:
 * decodeText turns UTF-8 into UTF-32, textStyle translates the font definition and alignment, and
 * hostkit draws, measures or describes the result. Drawing and sizing build their style from the
 * same arguments, so both work from the same layout settings. Output parameters are written only
 * after the checks have passed, so a failed call leaves the caller's values alone.
 */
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
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    std::string name = fontName.substr(fontName.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place is not taken for an extension: cutting there would leave an empty name.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

// Dimensions are whole pixels; no size, a negative one or NaN is unbounded, and one past
// any bitmap is kept past it (drawing then refuses it) without overflowing an int.
int wholePixels(float dimension)
{
    constexpr float kPastAnyBitmap = 1.0e6f;
    if (!(dimension > 0.0f)) {
        return 0;
    }
    // The cap comes before the cast, since converting a float too large for int is undefined;
    // 120.9 becomes 120.
    return static_cast<int>(dimension < kPastAnyBitmap ? dimension : kPastAnyBitmap);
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
    style.boundsWidth = wholePixels(definition.dimensions.width);
    style.boundsHeight = wholePixels(definition.dimensions.height);
    // Nibble values 1 to 3; anything else takes the first (top, left).
    static const hostkit::TextHAlign horizontal[] = {hostkit::TextHAlign::Left, hostkit::TextHAlign::Left,
        hostkit::TextHAlign::Right, hostkit::TextHAlign::Center};
    static const hostkit::TextVAlign vertical[] = {hostkit::TextVAlign::Top, hostkit::TextVAlign::Top,
        hostkit::TextVAlign::Bottom, hostkit::TextVAlign::Center};
    // TOP_RIGHT, 0x12, gives column 2 (Right) and row 1 (Top). The masks rule out negative values,
    // so the lookups below need only the upper check.
    const int column = code & 0x0F;
    const int row = (code >> 4) & 0x0F;
    style.hAlign = horizontal[column <= 3 ? column : 0];
    style.vAlign = vertical[row <= 3 ? row : 0];
    style.fill = hostColor(definition.fontFillColor);
    style.strokeEnabled = definition.stroke.strokeEnabled;
    style.strokeColor = hostColor(definition.stroke.strokeColor);
    style.strokeSize = definition.stroke.strokeSize;
    return style;
}

// The text's characters; false (logged) when it is not well-formed UTF-8.
bool decodeText(const std::string& text, std::u32string& characters)
{
    // A character takes at least one byte of UTF-8, so the byte count is room enough; the final
    // resize cuts the excess, such as the second slot of a two-byte character.
    characters.assign(text.size(), U'\0');
    const auto* source = reinterpret_cast<const UnicodeUtils::UTF8*>(text.data());
    char32_t* target = characters.data();
    // The conversion advances both pointers, so source then gives the offset for the log and
    // target the number of characters written.
    const UnicodeUtils::ConversionResult result = UnicodeUtils::convertUTF8toUTF32(&source, source + text.size(),
        &target, characters.data() + characters.size(), UnicodeUtils::STRICT_CONVERSION);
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
    // The order matters: null is ruled out before the first byte is read and before text becomes a
    // std::string. Null and empty text return here without a log line; malformed text is logged by
    // decodeText.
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
    // A null buffer after the copy is treated as a failed allocation, and the size outputs stay
    // unwritten.
    if (result.isNull()) {
        log("Device: no memory for a %d x %d text bitmap", bitmap.width, bitmap.height);
        return result;
    }
    width = bitmap.width;
    height = bitmap.height;
    hasPremultipliedAlpha = true;
    return result;
}

bool Device::getTextureSizeForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
    int& width, int& height)
{
    std::u32string characters;
    if (text == nullptr || *text == '\0' || !decodeText(text, characters)) {
        return false;
    }
    const hostkit::TextSize size = hostkit::textBitmapSize(characters, textStyle(textDefinition, align));
    // No bitmap is made here, so a size that is not positive in both directions stands for text
    // that cannot be drawn.
    if (size.width <= 0 || size.height <= 0) {
        log("Device: cannot draw the text \"%s\" in font \"%s\" at size %d", text, textDefinition.fontName.c_str(),
            textDefinition.fontSize);
        return false;
    }
    width = size.width;
    height = size.height;
    return true;
}

Device::TextLines Device::getTextLines(const char* text, const FontDefinition& textDefinition)
{
    TextLines found;
    std::u32string characters;
    if (text == nullptr || *text == '\0' || !decodeText(text, characters)) {
        return found;
    }
    // No alignment is passed in, so TOP_LEFT just completes the style.
    const hostkit::TextLines lines =
        hostkit::describeText(characters, textStyle(textDefinition, TextAlign::TOP_LEFT));
    found.lines = lines.lines;
    found.lastLineLetters = lines.lastLineLetters;
    found.tallestLetter = static_cast<float>(lines.tallestLetter);
    return found;
}

Size Device::calculateStringSize(const std::string& text, const FontDefinition& textDefinition)
{
    std::u32string characters;
    // Only malformed text stops here: empty text, which the other text calls turn away, goes
    // through decodeText like any other.
    if (!decodeText(text, characters)) {
        return Size::ZERO;
    }
    const hostkit::TextSize size = hostkit::measureText(characters, textStyle(textDefinition, TextAlign::TOP_LEFT));
    return Size(static_cast<float>(size.width), static_cast<float>(size.height));
}

} // namespace engine
