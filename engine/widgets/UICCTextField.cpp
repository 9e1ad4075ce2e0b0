/*
 * Edits text under an optional character limit and shows it masked in password mode. insertText
 * cuts new input to the room left and hands it to TextFieldTTF, which keeps the real text; the
 * mask goes to the label alone, so getString still returns what was typed. The delegate hooks run
 * on the field itself and raise flags, which stay up until their owner clears them.
 */
#include "engine/widgets/UICCTextField.h"

#include "engine/core/Log.h"
#include "engine/widgets/UTF8Characters.h"

namespace engine {
namespace ui {

UICCTextField* UICCTextField::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    auto* field = new UICCTextField();
    if (!field->initWithPlaceHolder("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeholder.empty()) {
        field->setPlaceHolder(placeholder);
    }
    return field;
}

UICCTextField::UICCTextField() = default;

UICCTextField::~UICCTextField() = default;

void UICCTextField::onEnter()
{
    TextFieldTTF::onEnter();
    setDelegate(this);
}

void UICCTextField::insertText(const char* text, size_t length)
{
    if (text == nullptr) {
        return;
    }
    std::string inserted(text, length);
    // A lone newline skips the limit, and onTextFieldInsertText raises no flag for it.
    if (inserted != "\n" && _maxLengthEnabled) {
        const int count = UTF8Characters::count(getString());
        if (count >= _maxLength) {
            refreshMask();
            return;
        }
        // At least 1 here, since a full field returned above. With a limit of 5 and "abc" held,
        // room is 2 and "déf" is cut to "dé".
        const int room = _maxLength - count;
        if (UTF8Characters::count(inserted) > room) {
            inserted = UTF8Characters::prefix(inserted, room);
        }
    }
    TextFieldTTF::insertText(inserted.data(), inserted.size());
    refreshMask();
}

void UICCTextField::setString(const std::string& text)
{
    TextFieldTTF::setString(text);
    refreshMask();
}

void UICCTextField::refreshMask()
{
    // An empty input is left alone, so the placeholder can show instead of a mask.
    if (_passwordEnabled && getCharCount() > 0) {
        setPasswordText(getString());
    }
}

void UICCTextField::setPasswordText(const std::string& text)
{
    int characters = UTF8Characters::count(text);
    if (_maxLengthEnabled && characters > _maxLength) {
        characters = _maxLength;
    }
    if (characters <= 0) {
        return;
    }
    std::string mask;
    mask.reserve(_passwordStyleText.size() * static_cast<size_t>(characters));
    for (int i = 0; i < characters; ++i) {
        mask += _passwordStyleText;
    }
    // The qualified call matters: this class's own setString would store the mask as the input and
    // mask it again without end.
    Label::setString(mask);
}

void UICCTextField::setMaxLength(int length)
{
    if (length < 0) {
        log("UICCTextField: a maximum length of %d characters is refused; it stays %d", length, _maxLength);
        return;
    }
    _maxLength = length;
}

void UICCTextField::setPasswordEnabled(bool enabled)
{
    if (enabled == _passwordEnabled) {
        return;
    }
    _passwordEnabled = enabled;
    // Secure entry keeps the clear input off the label while it changes; the mask then
    // replaces its bullets.
    setSecureTextEntry(enabled);
    refreshMask();
}

void UICCTextField::setPasswordStyleText(const std::string& styleText)
{
    // Bytes of a multi-byte character fail this range whether char is signed or not.
    const bool printable = styleText.size() == 1 && styleText[0] > ' ' && styleText[0] <= '~';
    if (!printable) {
        log("UICCTextField: the password style \"%s\" is not one printable character; it stays \"%s\"",
            styleText.c_str(), _passwordStyleText.c_str());
        return;
    }
    _passwordStyleText = styleText;
}

void UICCTextField::didAttachWithIME()
{
    _attached = true;
}

void UICCTextField::didDetachWithIME()
{
    _attached = false;
}

bool UICCTextField::onTextFieldAttachWithIME(TextFieldTTF* /*sender*/)
{
    _attachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldDetachWithIME(TextFieldTTF* /*sender*/)
{
    _detachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* text, size_t length)
{
    if (length == 1 && text != nullptr && text[0] == '\n') {
        return false;
    }
    _insertText = true;
    // True refuses the insert.
    return atMaxLength();
}

bool UICCTextField::onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*deletedText*/, size_t /*length*/)
{
    _deleteBackward = true;
    return false;
}

} // namespace ui
} // namespace engine
