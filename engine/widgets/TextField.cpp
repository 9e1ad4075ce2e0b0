/*
 * Lets the player type text, using an inner field that holds the text and the keyboard connection,
 * and a blinking bar as cursor. A touch that hits the widget attaches the keyboard and one that
 * misses detaches it. What the inner field has to report waits in its flags until update runs,
 * where deliverEvents turns them into events for the listeners. Changes of text or font go to the
 * inner field and end in textChanged, which updates the widget's size and asks adaptRenderers for
 * a new layout. The inner field and the cursor must both exist before the field is used.
 */
#include "engine/widgets/TextField.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/FadeIn.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/UICCTextField.h"
#include "engine/widgets/UTF8Characters.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("TextField", &TextField::createInstance);

constexpr const char* kDefaultPlaceHolder = "input words here";
constexpr const char* kRendererFont = "Thonburi";
constexpr float kRendererFontSize = 20.0f;
constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

constexpr int kCursorWidth = 2;
constexpr int kCursorHeight = 20;
constexpr float kCursorFadeSeconds = 0.25f;
// Room between the last letter and the bar, so that the bar never reads as part of it
// (a "c" touching it looks like a "d").
constexpr float kCursorGap = 2.0f;

constexpr int kSystemFont = 0;
constexpr int kTrueTypeFont = 1;

} // namespace

TextField* TextField::create()
{
    return createAutoreleased<TextField>();
}

TextField::TextField() = default;

TextField::~TextField()
{
    // A field that never ran in a scene has had no onExit to give the keyboard back; its
    // inner field may outlive it for a frame in the release pool.
    if (_textFieldRenderer != nullptr && _textFieldRenderer->isAttachedWithIME()) {
        // Goes straight to the inner field, because this class's own detachWithIME also
        // dereferences the cursor, which only createCursor makes.
        _textFieldRenderer->detachWithIME();
    }
}

bool TextField::init()
{
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    createCursor();
    return true;
}

void TextField::initRenderer()
{
    _textFieldRenderer = UICCTextField::create(kDefaultPlaceHolder, kRendererFont, kRendererFontSize);
    addProtectedChild(_textFieldRenderer, kRendererZ, kRendererTag);
}

void TextField::createCursor()
{
    // Three bytes per RGB888 pixel make 2 x 20 x 3 = 120 bytes, all 0xFF, which is a plain white
    // bar.
    const std::vector<unsigned char> white(kCursorWidth * kCursorHeight * 3, 0xFF);
    auto* texture = new Texture2D();
    const bool uploaded = texture->initWithData(white.data(), static_cast<ssize_t>(white.size()),
        Texture2D::PixelFormat::RGB888, kCursorWidth, kCursorHeight, Size(kCursorWidth, kCursorHeight));
    if (!uploaded) {
        log("TextField: the cursor's texture cannot be made; the field shows no cursor");
    }
    // Without a texture an empty sprite takes its place, so that the methods that use _cursor
    // unchecked still have one.
    _cursor = uploaded ? Sprite::createWithTexture(texture) : Sprite::create();
    texture->release();
    // One blink takes 0.5 seconds, 0.25 out and 0.25 in, and repeats without end; the cursor is
    // shown and hidden through setVisible instead.
    _cursor->runAction(RepeatForever::create(
        Sequence::create(FadeOut::create(kCursorFadeSeconds), FadeIn::create(kCursorFadeSeconds))));
    _cursor->setAnchorPoint(Vec2(0.0f, 0.5f));
    _cursor->setPosition(Vec2(kCursorGap, getContentSize().height / 2.0f));
    _cursor->setVisible(false);
    addChild(_cursor);
}

// Keyboard and events

void TextField::onEnter()
{
    Widget::onEnter();
    // The inner field's flags are looked at only in update, so without this no event would reach a
    // listener.
    scheduleUpdate();
}

void TextField::onExit()
{
    // A keyboard left open for a field that is gone would type into nothing.
    if (_textFieldRenderer->isAttachedWithIME()) {
        detachWithIME();
    }
    Widget::onExit();
}

void TextField::attachWithIME()
{
    _textFieldRenderer->attachWithIME();
    // Asks the inner field instead of assuming success, so no cursor shows if the keyboard was not
    // attached.
    _cursor->setVisible(_textFieldRenderer->isAttachedWithIME());
}

void TextField::detachWithIME()
{
    _textFieldRenderer->detachWithIME();
    _cursor->setVisible(false);
}

bool TextField::hitTest(const Vec2& worldPoint)
{
    if (!_useTouchArea) {
        return Widget::hitTest(worldPoint);
    }
    const Vec2 local = convertToNodeSpace(worldPoint);
    // The touch area is centred on the widget and may be larger: for a 200 x 40 field and a touch
    // size of 240 x 80 it starts at (-20, -20) and reaches 20 points past every side.
    const Rect area((_contentSize.width - _touchSize.width) / 2.0f, (_contentSize.height - _touchSize.height) / 2.0f,
        _touchSize.width, _touchSize.height);
    return area.containsPoint(local);
}

bool TextField::onTouchBegan(Touch* touch, Event* event)
{
    const bool hit = Widget::onTouchBegan(touch, event);
    if (hit) {
        attachWithIME();
    } else {
        detachWithIME();
    }
    return hit;
}

void TextField::addEventListenerTextField(Ref* target, TextFieldEventSelector selector)
{
    _textFieldEventListener = target;
    _textFieldEventSelector = selector;
}

// Both kinds of listener are called if both are set, the selector first. A target without a
// selector, or the reverse, is skipped, as that call needs both.
void TextField::fireEvent(EventType type)
{
    if (_textFieldEventListener != nullptr && _textFieldEventSelector != nullptr) {
        (_textFieldEventListener->*_textFieldEventSelector)(this, type);
    }
    if (_eventCallback) {
        _eventCallback(this, type);
    }
}

void TextField::update(float /*delta*/)
{
    // A listener may take this field out of the scene, or drop its last reference: the
    // rest waits until the field runs again, since its listeners may be gone.
    retain();
    deliverEvents();
    if (_running) {
        // Return or another field may have taken the keyboard away.
        if (!_textFieldRenderer->isAttachedWithIME()) {
            _cursor->setVisible(false);
        }
        // The bar follows the text: with text 80 points wide it starts at x = 82.
        _cursor->setPosition(
            Vec2(_textFieldRenderer->getContentSize().width + kCursorGap, getContentSize().height / 2.0f));
    }
    // This may destroy the field, so nothing may touch a member after it.
    release();
}

// Reports the flags in table order: attach, detach, insert, delete. A flag is a single bool, so
// several letters typed between two frames give one INSERT_TEXT. If a listener takes the field out
// of the scene, the loop stops and the remaining flags stay set for a later update.
void TextField::deliverEvents()
{
    struct Flag {
        bool (UICCTextField::*isSet)() const;
        void (UICCTextField::*set)(bool);
        EventType type;
        bool changesText;
    };
    static const Flag kFlags[] = {
        {&UICCTextField::getAttachWithIME, &UICCTextField::setAttachWithIME, EventType::ATTACH_WITH_IME, false},
        {&UICCTextField::getDetachWithIME, &UICCTextField::setDetachWithIME, EventType::DETACH_WITH_IME, false},
        {&UICCTextField::getInsertText, &UICCTextField::setInsertText, EventType::INSERT_TEXT, true},
        {&UICCTextField::getDeleteBackward, &UICCTextField::setDeleteBackward, EventType::DELETE_BACKWARD, true},
    };
    UICCTextField* field = _textFieldRenderer;
    for (const Flag& flag : kFlags) {
        if (!_running) {
            return;
        }
        if ((field->*flag.isSet)()) {
            // The flag is cleared after the listeners return, so the same flag raised from inside
            // one of them is not delivered again next frame. textChanged comes last and measures
            // whatever text they left.
            fireEvent(flag.type);
            (field->*flag.set)(false);
            if (flag.changesText) {
                textChanged();
            }
        }
    }
}

// Text

void TextField::textChanged()
{
    _textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(_textFieldRenderer->getContentSize());
}

void TextField::setText(const std::string& text)
{
    // The copy matters: callers such as setMaxLength pass a reference obtained from the inner
    // field, whose string is emptied or replaced below.
    std::string shown = text;
    // The limit counts characters, not bytes: with a limit of 3, "abcde" is cut to "abc".
    if (_textFieldRenderer->isMaxLengthEnabled() && UTF8Characters::count(shown) > _textFieldRenderer->getMaxLength()) {
        shown = UTF8Characters::prefix(shown, _textFieldRenderer->getMaxLength());
    }
    if (_textFieldRenderer->isPasswordEnabled()) {
        _textFieldRenderer->setPasswordText(shown);
        // Emptying the string first makes the insert start from nothing, so the new text replaces
        // the old one instead of following it.
        _textFieldRenderer->setString("");
        _textFieldRenderer->insertText(shown.data(), shown.size());
    } else {
        _textFieldRenderer->setString(shown);
    }
    textChanged();
}

const std::string& TextField::getStringValue() const
{
    return _textFieldRenderer->getString();
}

void TextField::setPlaceHolder(const std::string& placeholder)
{
    _textFieldRenderer->setPlaceHolder(placeholder);
    textChanged();
}

const std::string& TextField::getPlaceHolder() const
{
    return _textFieldRenderer->getPlaceHolder();
}

void TextField::setFontName(const std::string& name)
{
    const bool wasTrueType = _fontType == kTrueTypeFont;
    _fontType = kSystemFont;
    if (FileUtils::getInstance()->isFileExistRemembered(name)) {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = _fontSize;
        // A file that is no usable font leaves a system font (logged by the label).
        if (_textFieldRenderer->setTTFConfig(config)) {
            _fontType = kTrueTypeFont;
        }
    }
    if (_fontType == kSystemFont) {
        _textFieldRenderer->setSystemFontName(name);
        // The system size went stale while a TrueType font was in use.
        if (wasTrueType) {
            _textFieldRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        }
    }
    _fontName = name;
    textChanged();
}

void TextField::setFontSize(int size)
{
    // If the label refuses the new size, the type turns to system in here, and the separate test
    // below then gives that size to the system font.
    if (_fontType == kTrueTypeFont) {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontSize = size;
        if (!_textFieldRenderer->setTTFConfig(config)) {
            // The label fell back to its default system font: keep this field's name.
            _fontType = kSystemFont;
            _textFieldRenderer->setSystemFontName(_fontName);
        }
    }
    if (_fontType == kSystemFont) {
        _textFieldRenderer->setSystemFontSize(static_cast<float>(size));
    }
    _fontSize = size;
    textChanged();
}

// Limits and masking

void TextField::setMaxLengthEnabled(bool enabled)
{
    _textFieldRenderer->setMaxLengthEnabled(enabled);
}

bool TextField::isMaxLengthEnabled() const
{
    return _textFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length)
{
    _textFieldRenderer->setMaxLength(length);
    // Setting the text again cuts it to the new limit, if the limit is enabled.
    setText(getStringValue());
}

int TextField::getMaxLength() const
{
    return _textFieldRenderer->getMaxLength();
}

void TextField::setPasswordEnabled(bool enabled)
{
    _textFieldRenderer->setPasswordEnabled(enabled);
}

bool TextField::isPasswordEnabled() const
{
    return _textFieldRenderer->isPasswordEnabled();
}

void TextField::setPasswordStyleText(const char* styleText)
{
    if (styleText == nullptr) {
        log("TextField: a null password style is refused");
        return;
    }
    _textFieldRenderer->setPasswordStyleText(styleText);
    _passwordStyleText = styleText;
    setText(getStringValue());
}

// Renderers

Node* TextField::getVirtualRenderer()
{
    return _textFieldRenderer;
}

Size TextField::getVirtualRendererSize() const
{
    return _textFieldRenderer->getContentSize();
}

void TextField::onSizeChanged()
{
    Widget::onSizeChanged();
    _textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers()
{
    if (!_textFieldRendererAdaptDirty) {
        return;
    }
    _textFieldRendererAdaptDirty = false;
    // The inner field is laid out to the widget's area rather than scaled to it; the sides lose
    // their fraction, so 120.7 becomes 120.
    if (!_ignoreSize) {
        _textFieldRenderer->setDimensions(static_cast<unsigned int>(_contentSize.width),
            static_cast<unsigned int>(_contentSize.height));
    }
    _textFieldRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void TextField::copySpecialProperties(Widget* model)
{
    auto* field = dynamic_cast<TextField*>(model);
    if (field == nullptr) {
        return;
    }
    UICCTextField* from = field->_textFieldRenderer;
    setText(from->getString());
    setPlaceHolder(from->getPlaceHolder());
    textChanged();
    // Size goes before name, because setFontName reads the stored size when it opens a font file.
    setFontSize(field->_fontSize);
    setFontName(field->_fontName);
    // The limit has to be enabled before it is set, because setMaxLength cuts the text only while
    // it is enabled.
    setMaxLengthEnabled(from->isMaxLengthEnabled());
    setMaxLength(from->getMaxLength());
    setPasswordEnabled(from->isPasswordEnabled());
    // A model that never set a style has none to pass on (and no refusal to log).
    if (!field->_passwordStyleText.empty()) {
        setPasswordStyleText(field->_passwordStyleText.c_str());
    }
    // Copied after the setters, so that the clone ends with the model's pending flags whatever the
    // calls above did to its own.
    _textFieldRenderer->setAttachWithIME(from->getAttachWithIME());
    _textFieldRenderer->setDetachWithIME(from->getDetachWithIME());
    _textFieldRenderer->setInsertText(from->getInsertText());
    _textFieldRenderer->setDeleteBackward(from->getDeleteBackward());
    _eventCallback = field->_eventCallback;
    _textFieldEventListener = field->_textFieldEventListener;
    _textFieldEventSelector = field->_textFieldEventSelector;
}

} // namespace ui
} // namespace engine
