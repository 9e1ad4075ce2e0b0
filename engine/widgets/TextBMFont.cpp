/*
 * Shows a string in a bitmap font through one child label, holding the text back until a font file
 * has been set. setString and setFntFile store their value and leave the display to showString,
 * which passes the text to the label, updates the widget's size and marks the label for refitting
 * in adaptRenderers. The text in _stringValue, not the label's, is the one that counts.
 */
#include "engine/widgets/TextBMFont.h"

#include "engine/core/ObjectFactory.h"
#include "engine/text/Label.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("TextBMFont", &TextBMFont::createInstance);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

TextBMFont* TextBMFont::create()
{
    return createAutoreleased<TextBMFont>();
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile)
{
    return createAutoreleased<TextBMFont>(text, fntFile);
}

TextBMFont::TextBMFont() = default;

TextBMFont::~TextBMFont() = default;

bool TextBMFont::init()
{
    return Widget::init();
}

bool TextBMFont::init(const std::string& text, const std::string& fntFile)
{
    if (!Widget::init()) {
        return false;
    }
    // With the font set first, setString can show the text at once; with an empty file name the
    // text is only stored.
    setFntFile(fntFile);
    setString(text);
    return true;
}

void TextBMFont::initRenderer()
{
    _labelBMFontRenderer = Label::create();
    addProtectedChild(_labelBMFontRenderer, kRendererZ, kRendererTag);
}

Node* TextBMFont::getVirtualRenderer()
{
    return _labelBMFontRenderer;
}

Size TextBMFont::getVirtualRendererSize() const
{
    return _labelBMFontRenderer->getContentSize();
}

void TextBMFont::setFntFile(const std::string& fileName)
{
    if (fileName.empty() || (_fntFileHasInit && fileName == _fntFileName)) {
        return;
    }
    _fntFileName = fileName;
    _labelBMFontRenderer->setBMFontFilePath(fileName, Vec2::ZERO);
    // Records that a file has been set, not that it loaded: the same name given again is ignored
    // either way.
    _fntFileHasInit = true;
    showString();
}

void TextBMFont::setString(const std::string& value)
{
    if (value == _stringValue) {
        return;
    }
    _stringValue = value;
    if (_fntFileHasInit) {
        showString();
    }
}

void TextBMFont::showString()
{
    _labelBMFontRenderer->setString(_stringValue);
    updateContentSizeWithTextureSize(_labelBMFontRenderer->getContentSize());
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::onSizeChanged()
{
    Widget::onSizeChanged();
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::adaptRenderers()
{
    if (_labelBMFontRendererAdaptDirty) {
        fitRenderer(_labelBMFontRenderer, false, _labelBMFontRenderer->getContentSize());
        _labelBMFontRendererAdaptDirty = false;
    }
}

void TextBMFont::copySpecialProperties(Widget* model)
{
    auto* font = dynamic_cast<TextBMFont*>(model);
    if (font == nullptr) {
        return;
    }
    // A model without a font file has an empty name, which setFntFile ignores, so the clone also
    // waits for one.
    setFntFile(font->_fntFileName);
    setString(font->_stringValue);
}

} // namespace ui
} // namespace engine
