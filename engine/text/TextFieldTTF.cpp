/*
 * Keeps the real input in _inputText and gives the Label base only what should be seen: the input,
 * bullets or the placeholder. Keyboard edits arrive through insertText and deleteBackward, which
 * ask the delegate first and then go through setString, where input, character count and shown
 * text change together. Attaching and detaching are settled by IMEDelegate, and the platform
 * keyboard is switched only after it reports success.
 */
#include "engine/text/TextFieldTTF.h"

#include "engine/core/IMEDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "engine/text/TextFieldDelegate.h"

namespace engine {

namespace {

// U+2022, shown for each character of secure input.
constexpr const char* kBullet = "\xE2\x80\xA2";

bool isLegalUTF8(const std::string& text)
{
    const auto* cursor = reinterpret_cast<const UnicodeUtils::UTF8*>(text.data());
    return UnicodeUtils::isLegalUTF8String(&cursor, cursor + text.size());
}

// UTF-8 continuation bytes have the top bits 10: 0xA2 & 0xC0 gives 0x80, while the lead byte 0xE2
// gives 0xC0.
bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    auto* field = new TextFieldTTF();
    field->initWithPlaceHolder(placeholder, fontName, fontSize);
    field->autorelease();
    return field;
}

TextFieldTTF::TextFieldTTF()
    : Label(nullptr, TextHAlignment::LEFT, TextVAlignment::TOP)
{
}

TextFieldTTF::~TextFieldTTF()
{
    // A field that goes while it holds the keyboard closes it: left on, text input would
    // keep running for nobody, and the next field's keyboard would open without its show
    // notifications. Nothing virtual is asked here (the subclass is already gone), so the
    // keyboard is taken from the field without its consent.
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    // Without this test, destroying an idle field would close the keyboard another field is using.
    if (dispatcher->isAttached(this)) {
        dispatcher->removeDelegate(this);
        setKeyboardOpen(false);
    }
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    // The input is normally still empty here, so this shows the placeholder, which must already be
    // stored.
    setString(_inputText);
    return true;
}

void TextFieldTTF::setKeyboardOpen(bool open)
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view != nullptr) {
        view->setIMEKeyboardState(open);
    }
}

bool TextFieldTTF::attachWithIME()
{
    const bool attached = IMEDelegate::attachWithIME();
    if (attached) {
        setKeyboardOpen(true);
    }
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) {
        setKeyboardOpen(false);
    }
    return detached;
}

bool TextFieldTTF::canAttachWithIME()
{
    // The delegate answers true to refuse, so its answer is inverted; without a delegate the
    // request is granted.
    return _delegate == nullptr || !_delegate->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME()
{
    return _delegate == nullptr || !_delegate->onTextFieldDetachWithIME(this);
}

void TextFieldTTF::insertText(const char* text, size_t length)
{
    if (text == nullptr) {
        return;
    }
    // Copies exactly length bytes, so the caller's text needs no terminator, and the delegate
    // still gets a terminated string.
    std::string inserted(text, length);
    const size_t newline = inserted.find('\n');
    // Whatever follows the first newline is dropped: "ab\ncd" offers the delegate "ab", then "\n",
    // and "cd" is lost.
    if (newline != std::string::npos) {
        inserted.resize(newline);
    }
    if (!inserted.empty()) {
        if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, inserted.c_str(), inserted.size())) {
            return; // refused, with any newline after it
        }
        setString(_inputText + inserted);
    }
    if (newline == std::string::npos) {
        return;
    }
    // Return ends editing unless the delegate keeps the keyboard.
    if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, "\n", 1)) {
        return;
    }
    detachWithIME();
}

void TextFieldTTF::deleteBackward()
{
    // With no input the delegate is not asked, and the size() - 1 below cannot wrap around.
    if (_inputText.empty()) {
        return;
    }
    size_t start = _inputText.size() - 1;
    // Steps back to the lead byte, so a whole character goes. For "a" plus a bullet (61 E2 80 A2),
    // start moves from 3 to 1 and three bytes are removed. A base letter with a separate combining
    // accent loses only the accent.
    while (start > 0 && isContinuationByte(_inputText[start])) {
        --start;
    }
    const std::string deleted = _inputText.substr(start);
    if (_delegate != nullptr && _delegate->onTextFieldDeleteBackward(this, deleted.c_str(), deleted.size())) {
        return;
    }
    setString(_inputText.substr(0, start));
}

void TextFieldTTF::setString(const std::string& text)
{
    if (!isLegalUTF8(text)) {
        // The text may be a secret: only its length is told.
        log("TextFieldTTF: a text of %zu bytes is not valid UTF-8; the field keeps its input", text.size());
        return;
    }
    // The argument may be _inputText itself, as when secure mode is switched; assigning a string
    // to itself leaves it unchanged.
    _inputText = text;
    _charCount = UnicodeUtils::getCharacterCountInUTF8String(_inputText);
    // Tested before secure mode, so an empty secure field shows its placeholder in readable form.
    if (_inputText.empty()) {
        showPlaceHolder();
        return;
    }
    std::string shown;
    if (_secureTextEntry) {
        for (int i = 0; i < _charCount; ++i) {
            shown += kBullet;
        }
    }
    // Restores the input colour that showPlaceHolder may have replaced. The calls name Label
    // because an unqualified setString would call this method again.
    Label::setTextColor(_colorText);
    Label::setString(_secureTextEntry ? shown : _inputText);
}

void TextFieldTTF::showPlaceHolder()
{
    // Goes past this class's setTextColor, which would store the placeholder colour as the input
    // colour.
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    _colorText = color;
    Label::setTextColor(color);
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color)
{
    _colorSpaceHolder = Color4B(color.r, color.g, color.b, 255);
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color)
{
    _colorSpaceHolder = color;
}

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    // While there is input, the new placeholder is only stored and appears once the input is
    // emptied.
    if (_inputText.empty()) {
        showPlaceHolder();
    }
}

void TextFieldTTF::setSecureTextEntry(bool value)
{
    if (value == _secureTextEntry) {
        return;
    }
    _secureTextEntry = value;
    // Setting the same input again rebuilds the shown text as bullets or plain characters.
    setString(_inputText);
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A delegate answering true replaces the whole of Label::visit, so nothing from the base is
    // drawn that frame.
    if (_delegate != nullptr && _delegate->onVisit(this, renderer, parentTransform, parentFlags)) {
        return;
    }
    Label::visit(renderer, parentTransform, parentFlags);
}

} // namespace engine
