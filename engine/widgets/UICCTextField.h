#pragma once

#include <cstddef>
#include <string>

#include "engine/text/TextFieldDelegate.h"
#include "engine/text/TextFieldTTF.h"

namespace engine {
namespace ui {

// The editable label inside a TextField. It is its own delegate: the delegate hooks
// only record what happened, in four flags that the widget turns into events once per
// frame. On top of TextFieldTTF it limits the input to a number of characters and masks
// it with a style character; a masked input never reaches the label in the clear.
class UICCTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    // Autoreleased; null when the field cannot be made.
    static UICCTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    UICCTextField();
    ~UICCTextField() override;

    // Node. Entering makes the field its own delegate.
    void onEnter() override;

    // TextFieldTTF. Typing stops at the maximum length (a longer text is cut to whole
    // characters); a masked field shows the style character per input character.
    void insertText(const char* text, size_t length) override;
    // Every change of the input, deletions included, passes here and is masked again.
    void setString(const std::string& text) override;
    void didAttachWithIME() override;
    void didDetachWithIME() override;

    // TextFieldDelegate: the hooks set the flags and refuse nothing but an insert at the
    // maximum length.
    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText, size_t length) override;

    void setMaxLengthEnabled(bool enabled) { _maxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    // A negative length is refused (logged).
    void setMaxLength(int length);
    int getMaxLength() const { return _maxLength; }
    // Turning the mask on hides the current input at once; turning it off shows it.
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return _passwordEnabled; }
    // Only one printable character other than the space (33 to 126) is taken; anything
    // else is refused (logged) and the old style stays.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    // Shows the style character once per character of text (up to the maximum length
    // when it is on); the input is unchanged. An empty text leaves the label as it is.
    void setPasswordText(const std::string& text);

    // Whether this field holds the keyboard.
    bool isAttachedWithIME() const { return _attached; }

    // The event flags, set by the hooks and cleared by the widget once it has fired them.
    void setAttachWithIME(bool flag) { _attachWithIME = flag; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool flag) { _detachWithIME = flag; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool flag) { _insertText = flag; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool flag) { _deleteBackward = flag; }
    bool getDeleteBackward() const { return _deleteBackward; }

private:
    bool atMaxLength() const { return _maxLengthEnabled && getCharCount() >= _maxLength; }
    void refreshMask();

    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _passwordEnabled = false;
    std::string _passwordStyleText = "*";
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
    bool _attached = false;
};

} // namespace ui
} // namespace engine
