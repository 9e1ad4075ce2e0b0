#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"
#include "engine/core/IMEDelegate.h"
#include "engine/text/Label.h"

namespace engine {

class TextFieldDelegate;

// An editable label in the system font. While it holds the keyboard, typed text is
// appended and Backspace removes the last character; Return gives the keyboard back.
// With no input it shows its placeholder in the placeholder colour; in secure mode it
// shows one bullet per character. The input is read only through getString (and
// getContentText): it is never logged, and secure input never reaches the label.
class TextFieldTTF : public Label, public IMEDelegate {
public:
    // Autoreleased.
    static TextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    TextFieldTTF();
    ~TextFieldTTF() override;

    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Not retained.
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }
    // UTF-8 characters of the input.
    int getCharCount() const { return _charCount; }

    // Node
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Label. The input; text that is not valid UTF-8 is refused (logged by length only).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    // The input's colour; the label takes it at once, even over the placeholder.
    void setTextColor(const Color4B& color) override;

    // IMEDelegate: granted, the platform keyboard opens; released, it closes.
    bool attachWithIME() override;
    bool detachWithIME() override;

    virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    // Used from the next time the placeholder is shown.
    virtual void setColorSpaceHolder(const Color3B& color);
    virtual void setColorSpaceHolder(const Color4B& color);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }

private:
    void showPlaceHolder();
    static void setKeyboardOpen(bool open);

    TextFieldDelegate* _delegate = nullptr;
    int _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder{127, 127, 127, 255};
    Color4B _colorText = Color4B::WHITE;
    bool _secureTextEntry = false;
};

} // namespace engine
