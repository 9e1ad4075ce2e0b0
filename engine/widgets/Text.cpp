/*
 * Shows a string through one child label and keeps the widget's size and the label's scale in step
 * with it. The setters pass a change to the label and then call labelChanged, which updates the
 * widget's size and marks the label for refitting; adaptRenderers does the fitting later and
 * stores the resulting scale. The press and flip handlers start from that stored scale.
 * beginChanges and endChanges hold labelChanged back, so that a batch of setters is followed once.
 * The label must exist before a setter runs.
 */
#include "engine/widgets/Text.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/Label.h"

namespace engine {
namespace ui {

namespace {

// Constructed during static initialisation, it gives the factory the name "Text" together with the
// function that makes one.
const ObjectFactory::TypeEntry s_registration("Text", &Text::createInstance);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

Text* Text::create()
{
    return createAutoreleased<Text>();
}

Text* Text::create(const std::string& textContent, const std::string& fontName, int fontSize)
{
    return createAutoreleased<Text>(textContent, fontName, fontSize);
}

Text::Text() = default;

Text::~Text() = default;

bool Text::init()
{
    return Widget::init();
}

bool Text::init(const std::string& textContent, const std::string& fontName, int fontSize)
{
    if (!Widget::init()) {
        return false;
    }
    // The setters dereference the label, which only initRenderer creates, so they have to wait
    // until Widget::init has succeeded.
    setString(textContent);
    setFontName(fontName);
    setFontSize(fontSize);
    return true;
}

void Text::initRenderer()
{
    _labelRenderer = Label::create();
    // The label starts in the text's own default font, not the label's.
    _labelRenderer->setSystemFontName(_fontName);
    _labelRenderer->setSystemFontSize(static_cast<float>(_fontSize));
    addProtectedChild(_labelRenderer, kRendererZ, kRendererTag);
}

Node* Text::getVirtualRenderer()
{
    return _labelRenderer;
}

Size Text::getVirtualRendererSize() const
{
    return _labelRenderer->getContentSize();
}

void Text::labelChanged()
{
    if (_changeDepth > 0) {
        _changedWhileHeld = true;
        return;
    }
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

void Text::beginChanges()
{
    ++_changeDepth;
}

void Text::endChanges()
{
    if (_changeDepth == 0) {
        log("Text: endChanges without beginChanges; ignored");
        return;
    }
    // With two nested begins, the first end takes the depth from 2 to 1 and does nothing more; the
    // second reaches 0 and follows the label once, if a setter changed anything. The depth is
    // already 0 when labelChanged runs, so that call is not held back again.
    if (--_changeDepth == 0 && _changedWhileHeld) {
        _changedWhileHeld = false;
        labelChanged();
    }
}

void Text::setString(const std::string& text)
{
    if (text == _labelRenderer->getString()) {
        return;
    }
    _labelRenderer->setString(text);
    labelChanged();
}

const std::string& Text::getString() const
{
    return _labelRenderer->getString();
}

void Text::setFontName(const std::string& name)
{
    if (name == _fontName) {
        return;
    }
    _type = FontType::SYSTEM;
    if (FileUtils::getInstance()->isFileExistRemembered(name)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = _fontSize;
        // A file that is no usable font leaves a system font (logged by the label).
        if (_labelRenderer->setTTFConfig(config)) {
            _type = FontType::TTF;
        }
    }
    if (_type == FontType::SYSTEM) {
        _labelRenderer->setSystemFontName(name);
        _labelRenderer->setSystemFontSize(static_cast<float>(_fontSize));
    }
    _fontName = name;
    labelChanged();
}

void Text::setFontSize(int size)
{
    if (size == _fontSize) {
        return;
    }
    // The two tests are not an if and else: when the label refuses the new size, the type becomes
    // SYSTEM and the second test then applies that size to the system font.
    if (_type == FontType::TTF) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        if (!_labelRenderer->setTTFConfig(config)) {
            // The label fell back to its default system font: keep this text's name.
            _type = FontType::SYSTEM;
            _labelRenderer->setSystemFontName(_fontName);
        }
    }
    if (_type == FontType::SYSTEM) {
        _labelRenderer->setSystemFontSize(static_cast<float>(size));
    }
    _fontSize = size;
    labelChanged();
}

void Text::setTextAreaSize(const Size& size)
{
    const Size before = _labelRenderer->getDimensions();
    _labelRenderer->setDimensions(size);
    // Comparing what the label kept, not what was asked for, ignores requests that come to the
    // same whole points: with 100 x 40 in force, 100.6 x 40.2 changes nothing.
    if (!_labelRenderer->getDimensions().equals(before)) {
        labelChanged();
    }
}

Size Text::getTextAreaSize() const
{
    return _labelRenderer->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    // An enum class can hold a value cast from an integer, so the range is checked; this relies on
    // LEFT and RIGHT being the lowest and highest enumerators.
    const int value = static_cast<int>(alignment);
    if (value < static_cast<int>(TextHAlignment::LEFT) || value > static_cast<int>(TextHAlignment::RIGHT)) {
        log("Text: horizontal alignment %d is unknown; the text keeps its alignment", value);
        return;
    }
    if (alignment == _labelRenderer->getHorizontalAlignment()) {
        return;
    }
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
    labelChanged();
}

TextHAlignment Text::getTextHorizontalAlignment() const
{
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    const int value = static_cast<int>(alignment);
    if (value < static_cast<int>(TextVAlignment::TOP) || value > static_cast<int>(TextVAlignment::BOTTOM)) {
        log("Text: vertical alignment %d is unknown; the text keeps its alignment", value);
        return;
    }
    if (alignment == _labelRenderer->getVerticalAlignment()) {
        return;
    }
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
    labelChanged();
}

TextVAlignment Text::getTextVerticalAlignment() const
{
    return _labelRenderer->getVerticalAlignment();
}

// Mirroring is a negative scale: a factor of 1.5 on a widget flipped in x reaches the label as
// -1.5. The stored factors are not touched, so calling this again does not flip the label back.
void Text::applyLabelScale(float scaleX, float scaleY)
{
    _labelRenderer->setScaleX(_flippedX ? -scaleX : scaleX);
    _labelRenderer->setScaleY(_flippedY ? -scaleY : scaleY);
}

void Text::onPressStateChangedToNormal()
{
    if (_touchScaleChangeEnabled) {
        applyLabelScale(_normalScaleValueX, _normalScaleValueY);
    }
}

void Text::onPressStateChangedToPressed()
{
    if (_touchScaleChangeEnabled) {
        // The offset is added, not multiplied: with the default 0.5, a fitted scale of 0.8 becomes
        // 1.3 and 2.0 becomes 2.5.
        applyLabelScale(_normalScaleValueX + _onSelectedScaleOffset, _normalScaleValueY + _onSelectedScaleOffset);
    }
}

// A flip mirrors the rescaled text rather than replacing its scale, so it survives the
// next rescale too.
void Text::updateFlippedX()
{
    applyLabelScale(_normalScaleValueX, _normalScaleValueY);
}

void Text::updateFlippedY()
{
    applyLabelScale(_normalScaleValueX, _normalScaleValueY);
}

void Text::onSizeChanged()
{
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
}

void Text::adaptRenderers()
{
    if (!_labelRendererAdaptDirty) {
        return;
    }
    _labelRendererAdaptDirty = false;
    // The dimensions go straight to the label, since setTextAreaSize would call labelChanged and
    // mark the label dirty again. They are set before the fit because wrapping alters the content
    // size measured below.
    if (!_ignoreSize) {
        // The text wraps and aligns inside the widget's area.
        _labelRenderer->setDimensions(_contentSize);
    }
    const Vec2 scale = fitRenderer(_labelRenderer, false, _labelRenderer->getContentSize());
    _normalScaleValueX = scale.x;
    _normalScaleValueY = scale.y;
    applyLabelScale(scale.x, scale.y);
}

void Text::copySpecialProperties(Widget* model)
{
    auto* text = dynamic_cast<Text*>(model);
    if (text == nullptr) {
        return;
    }
    // The font type is not copied: setFontName works it out again from the name.
    setFontName(text->_fontName);
    setFontSize(text->_fontSize);
    setString(text->getString());
    setTouchScaleChangeEnabled(text->_touchScaleChangeEnabled);
    setTextHorizontalAlignment(text->getTextHorizontalAlignment());
    setTextVerticalAlignment(text->getTextVerticalAlignment());
    setTextAreaSize(text->getTextAreaSize());
}

} // namespace ui
} // namespace engine
