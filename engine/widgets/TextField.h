#pragma once

#include <functional>
#include <string>

#include "engine/core/Size.h"
#include "engine/widgets/Widget.h"

namespace engine {

class Sprite;

namespace ui {

class UICCTextField;

// The text input widget. A tap on it takes the keyboard and shows a blinking cursor at
// the end of the text; a touch that reaches it and misses it gives the keyboard back.
// The input may be limited to a number of UTF-8 characters and masked as a password.
// Input events arrive one frame after the input (at most one of each kind per frame),
// first to the old-style selector, then to the callback.
class TextField : public Widget {
public:
    enum class EventType {
        ATTACH_WITH_IME = 0,
        DETACH_WITH_IME = 1,
        INSERT_TEXT = 2,
        DELETE_BACKWARD = 3,
    };
    using TextFieldEventSelector = void (Ref::*)(Ref*, EventType);
    using TextFieldEventCallback = std::function<void(Ref*, EventType)>;

    static TextField* create();
    static Ref* createInstance() { return create(); }

    TextField();
    ~TextField() override;

    std::string getDescription() const override { return "TextField"; }
    bool init() override;
    // Node: while running the field updates every frame; leaving the scene gives its
    // keyboard back.
    void onEnter() override;
    void onExit() override;
    void update(float delta) override;

    // Widget
    bool hitTest(const Vec2& worldPoint) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // Cut to the maximum length when it is on; masked when the password mode is on.
    void setText(const std::string& text);
    // The typed text itself, never the placeholder or the mask.
    const std::string& getStringValue() const;
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const;
    // The name of a font file makes a TrueType field at the stored size; any other name
    // is a system font. Both apply even when unchanged: the stored defaults ("Thonburi",
    // 10) are not those the field starts with ("Thonburi", 20).
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const;
    // In characters; the current text is cut to it when the limit is on.
    void setMaxLength(int length);
    int getMaxLength() const;
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const;
    // The inner field takes only one printable character; this keeps what was passed.
    void setPasswordStyleText(const char* styleText);
    void setPasswordStyleText(const std::string& styleText) { setPasswordStyleText(styleText.c_str()); }
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    // Hit testing uses this size around the centre instead of the content rectangle
    // while the touch area is on.
    void setTouchSize(const Size& size) { _touchSize = size; }
    const Size& getTouchSize() const { return _touchSize; }
    void setTouchAreaEnabled(bool enabled) { _useTouchArea = enabled; }
    bool isTouchAreaEnabled() const { return _useTouchArea; }

    // Takes the keyboard; the cursor shows while the field holds it.
    void attachWithIME();
    virtual void detachWithIME();

    void addEventListenerTextField(Ref* target, TextFieldEventSelector selector);
    // Replaces the callback.
    void addEventListener(const TextFieldEventCallback& callback) { _eventCallback = callback; }

    UICCTextField* getTextFieldRenderer() const { return _textFieldRenderer; }
    Sprite* getCursor() const { return _cursor; }

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    void createCursor();
    void fireEvent(EventType type);
    // The flags of the inner field as events, in a fixed order, until the field leaves
    // the scene.
    void deliverEvents();
    // The renderer's size changed: lay it out again before the next draw.
    void textChanged();

    Sprite* _cursor = nullptr;
    UICCTextField* _textFieldRenderer = nullptr;
    Size _touchSize;
    bool _useTouchArea = false;
    Ref* _textFieldEventListener = nullptr; // not retained
    TextFieldEventSelector _textFieldEventSelector = nullptr;
    TextFieldEventCallback _eventCallback;
    std::string _passwordStyleText;
    bool _textFieldRendererAdaptDirty = true;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    int _fontType = 0; // 0 a system font, 1 a TrueType file
};

// Turns `&MyClass::onTextField` into a TextField::TextFieldEventSelector.
template <class T>
TextField::TextFieldEventSelector textFieldEventSelector(void (T::*method)(Ref*, TextField::EventType))
{
    return static_cast<TextField::TextFieldEventSelector>(method);
}

} // namespace ui
} // namespace engine
