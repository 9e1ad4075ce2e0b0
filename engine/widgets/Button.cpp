#include "engine/widgets/Button.h"

#include "engine/core/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("Button", &Button::createInstance);

// The images draw below the title.
constexpr int kRendererZ = -2;
constexpr int kTitleZ = -1;
constexpr int kRendererTag = -1;

// A button without a pressed image shows its press this way.
constexpr float kPressedScaleBump = 0.1f;
const Color3B kPressedTint(166, 166, 166);

} // namespace

Button* Button::create()
{
    return createAutoreleased<Button>();
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
    const std::string& disableImage, TextureResType type)
{
    return createAutoreleased<Button>(normalImage, selectedImage, disableImage, type);
}

Button::Button()
{
    setTouchEnabled(true);
}

Button::~Button() = default;

bool Button::init()
{
    return Widget::init();
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
    TextureResType type)
{
    if (!Widget::init()) {
        return false;
    }
    loadTextures(normalImage, selectedImage, disableImage, type);
    return true;
}

// Renderers

void Button::initRenderer()
{
    _buttonNormalRenderer = createImageRenderer(_scale9Enabled);
    _buttonClickedRenderer = createImageRenderer(_scale9Enabled);
    _buttonDisableRenderer = createImageRenderer(_scale9Enabled);
    addRenderers();
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, kTitleZ, kRendererTag);
}

void Button::addRenderers()
{
    addProtectedChild(_buttonNormalRenderer, kRendererZ, kRendererTag);
    addProtectedChild(_buttonClickedRenderer, kRendererZ, kRendererTag);
    addProtectedChild(_buttonDisableRenderer, kRendererZ, kRendererTag);
}

void Button::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    // The look is applied again below.
    _brightStyle = BrightStyle::NONE;
    _scale9Enabled = enabled;
    removeProtectedChild(_buttonNormalRenderer);
    removeProtectedChild(_buttonClickedRenderer);
    removeProtectedChild(_buttonDisableRenderer);
    _buttonNormalRenderer = createImageRenderer(_scale9Enabled);
    _buttonClickedRenderer = createImageRenderer(_scale9Enabled);
    _buttonDisableRenderer = createImageRenderer(_scale9Enabled);
    loadTextureNormal(_normal.fileName, _normal.type);
    loadTexturePressed(_pressed.fileName, _pressed.type);
    loadTextureDisabled(_disabled.fileName, _disabled.type);
    addRenderers();
    switchAdaptModeForNineSlice(_scale9Enabled, _prevIgnoreSize);
    setCapInsetsNormalRenderer(_normal.capInsets);
    setCapInsetsPressedRenderer(_pressed.capInsets);
    setCapInsetsDisabledRenderer(_disabled.capInsets);
    setBright(_bright);
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreContentAdaptUnlessNineSlice(_scale9Enabled, ignore, _prevIgnoreSize);
}

// Loading

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
    TextureResType type)
{
    loadTextureNormal(normal, type);
    loadTexturePressed(selected, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadLook(Node* renderer, Look& look, const std::string& name, TextureResType type)
{
    look.fileName = name;
    look.type = type;
    loadRendererTexture(renderer, _scale9Enabled, name, type, look.capInsets);
    look.textureSize = renderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
}

void Button::loadTextureNormal(const std::string& normal, TextureResType type)
{
    if (normal.empty()) {
        return;
    }
    loadLook(_buttonNormalRenderer, _normal, normal, type);
    updateContentSizeWithTextureSize(_normal.textureSize);
    _normal.loaded = true;
    _normal.dirty = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureResType type)
{
    if (selected.empty()) {
        return;
    }
    loadLook(_buttonClickedRenderer, _pressed, selected, type);
    _pressed.loaded = true;
    _pressed.dirty = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType type)
{
    if (disabled.empty()) {
        return;
    }
    loadLook(_buttonDisableRenderer, _disabled, disabled, type);
    _disabled.loaded = true;
    _disabled.dirty = true;
}

// Cap insets

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::applyCapInsets(Node* renderer, Look& look, const Rect& capInsets)
{
    look.capInsets = capInsets;
    if (_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(renderer)->setCapInsets(capInsets);
    }
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    applyCapInsets(_buttonNormalRenderer, _normal, capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    applyCapInsets(_buttonClickedRenderer, _pressed, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    applyCapInsets(_buttonDisableRenderer, _disabled, capInsets);
}

// Title

void Button::setTitleText(const std::string& text)
{
    _titleRenderer->setString(text);
}

const std::string& Button::getTitleText() const
{
    return _titleRenderer->getString();
}

void Button::setTitleColor(const Color3B& color)
{
    _titleRenderer->setColor(color);
}

const Color3B& Button::getTitleColor() const
{
    return _titleRenderer->getColor();
}

void Button::setTitleFontName(const std::string& fontName)
{
    _titleIsTrueType = FileUtils::getInstance()->isFileExistRemembered(fontName);
    if (_titleIsTrueType) {
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontFilePath = fontName;
        config.fontSize = _titleFontSize;
        // A file that is no usable font leaves a system-font title (logged by the label).
        _titleIsTrueType = _titleRenderer->setTTFConfig(config);
    } else {
        _titleRenderer->setSystemFontName(fontName);
    }
    _titleFontName = fontName;
}

void Button::setTitleFontSize(float size)
{
    if (_titleIsTrueType) {
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = static_cast<int>(size);
        _titleRenderer->setTTFConfig(config);
    } else {
        _titleRenderer->setSystemFontSize(size);
    }
    _titleFontSize = static_cast<int>(size);
}

// Looks

void Button::showRenderers(bool normal, bool pressed, bool disabled)
{
    _buttonNormalRenderer->setVisible(normal);
    _buttonClickedRenderer->setVisible(pressed);
    _buttonDisableRenderer->setVisible(disabled);
}

void Button::onPressStateChangedToNormal()
{
    showRenderers(true, false, false);
    if (_pressed.loaded) {
        return;
    }
    if (_scale9Enabled) {
        // Undoes the grey tint of the press. The button's own colour and opacity reach
        // the images by cascading, so the images themselves go back to white and opaque.
        for (Node* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer}) {
            renderer->setColor(Color3B::WHITE);
            renderer->setOpacity(255);
        }
    } else {
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalScale.x, _normalScale.y);
    }
}

void Button::onPressStateChangedToPressed()
{
    if (_pressed.loaded) {
        showRenderers(false, true, false);
        return;
    }
    showRenderers(true, true, false);
    if (_scale9Enabled) {
        _buttonNormalRenderer->setColor(kPressedTint);
    } else {
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalScale.x + kPressedScaleBump, _normalScale.y + kPressedScaleBump);
    }
}

void Button::onPressStateChangedToDisabled()
{
    showRenderers(false, false, true);
    // Undoes a press bump. Nine-slice images are never bumped, and their scale carries
    // the flip.
    if (!_scale9Enabled) {
        _buttonNormalRenderer->setScale(_normalScale.x, _normalScale.y);
        _buttonClickedRenderer->setScale(_pressedScale.x, _pressedScale.y);
    }
}

Node* Button::getVirtualRenderer()
{
    if (!_bright) {
        return _buttonDisableRenderer;
    }
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return _buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT:
        return _buttonClickedRenderer;
    case BrightStyle::NONE:
        break;
    }
    return nullptr;
}

// Flips, size and drawing

void Button::updateFlippedX()
{
    _titleRenderer->setScaleX(_flippedX ? -1.0f : 1.0f);
    for (Node* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer}) {
        flipRendererX(renderer, _scale9Enabled, _flippedX);
    }
}

void Button::updateFlippedY()
{
    _titleRenderer->setScaleY(_flippedY ? -1.0f : 1.0f);
    for (Node* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer}) {
        flipRendererY(renderer, _scale9Enabled, _flippedY);
    }
}

void Button::onSizeChanged()
{
    Widget::onSizeChanged();
    _titleRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _normal.dirty = true;
    _pressed.dirty = true;
    _disabled.dirty = true;
}

void Button::adaptRenderers()
{
    if (_normal.dirty) {
        _normalScale = fitRenderer(_buttonNormalRenderer, _scale9Enabled, _normal.textureSize);
        _normal.dirty = false;
    }
    if (_pressed.dirty) {
        _pressedScale = fitRenderer(_buttonClickedRenderer, _scale9Enabled, _pressed.textureSize);
        _pressed.dirty = false;
    }
    if (_disabled.dirty) {
        fitRenderer(_buttonDisableRenderer, _scale9Enabled, _disabled.textureSize);
        _disabled.dirty = false;
    }
}

// Cloning

void Button::copySpecialProperties(Widget* model)
{
    auto* button = dynamic_cast<Button*>(model);
    if (button == nullptr) {
        return;
    }
    _prevIgnoreSize = button->_prevIgnoreSize;
    setScale9Enabled(button->_scale9Enabled);
    loadTextureNormal(button->_normal.fileName, button->_normal.type);
    loadTexturePressed(button->_pressed.fileName, button->_pressed.type);
    loadTextureDisabled(button->_disabled.fileName, button->_disabled.type);
    setCapInsetsNormalRenderer(button->_normal.capInsets);
    setCapInsetsPressedRenderer(button->_pressed.capInsets);
    setCapInsetsDisabledRenderer(button->_disabled.capInsets);
    setTitleText(button->getTitleText());
    setTitleFontName(button->_titleFontName);
    setTitleFontSize(static_cast<float>(button->_titleFontSize));
    setTitleColor(button->getTitleColor());
}

} // namespace ui
} // namespace engine
