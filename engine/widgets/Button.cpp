/*
 * Shows a button's images and title for its current state, making each node as late as it can.
 * Loading fills a node at once, or keeps a cached sprite frame in the Look until rendererOf makes
 * the node. Press-state changes go through showRenderers, which records visibility in the Looks so
 * that a node made later starts out right. Size changes only mark the Looks dirty; adaptRenderers
 * then fits the nodes and keeps the scales that a press starts from and returns to. Switching
 * nine-slice mode discards the nodes, since the two modes use different node classes.
 */
#include "engine/widgets/Button.h"

#include "engine/core/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {

// Built during static initialisation, so that the factory knows the name "Button" without any call
// from this code.
const ObjectFactory::TypeEntry s_registration("Button", &Button::createInstance);

// The images draw below the title.
constexpr int kRendererZ = -2;
constexpr int kTitleZ = -1;
// All images and the title share this tag, so a node is found through its Look or _titleRenderer,
// not by tag.
constexpr int kRendererTag = -1;

// A button without a pressed image shows its press this way.
constexpr float kPressedScaleBump = 0.1f;
// 166 of 255 in each channel is about 65 percent, an even grey that darkens without shifting the
// hue.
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

Button::~Button()
{
    // Only frames still waiting for a node are released here, as they are held by raw pointer and
    // have no other owner in the button.
    for (Look* look : {&_normal, &_pressed, &_disabled}) {
        assignRetained(look->pendingFrame, nullptr);
    }
}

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
    // Empty names are skipped by the loaders, so a button may be made with a normal image alone.
    loadTextures(normalImage, selectedImage, disableImage, type);
    return true;
}

// Renderers

void Button::initRenderer()
{
    // Each image node and the title are made when first needed.
}

// The node is returned unattached, and the caller must pass it to addRenderer. Flips and
// visibility are set here because updateFlippedX, updateFlippedY and showRenderers pass over looks
// that have no node.
Node* Button::makeRenderer(const Look& look)
{
    Node* renderer = createImageRenderer(_scale9Enabled);
    flipRendererX(renderer, _scale9Enabled, _flippedX);
    flipRendererY(renderer, _scale9Enabled, _flippedY);
    renderer->setVisible(look.shown);
    return renderer;
}

void Button::addRenderer(Node* renderer)
{
    addProtectedChild(renderer, kRendererZ, kRendererTag);
}

// Every on-demand request for an image node ends here. A new node is attached exactly once: by
// loadPendingLook when a frame is waiting, otherwise by the direct addRenderer call.
Node* Button::rendererOf(Look& look)
{
    if (look.renderer != nullptr) {
        return look.renderer;
    }
    // The normal image comes first among images of the same z, as when all three were
    // made together.
    if (&look != &_normal) {
        // This recurses one level at most, since the call for _normal skips this branch.
        rendererOf(_normal);
    }
    look.renderer = makeRenderer(look);
    if (look.pendingFrame != nullptr) {
        loadPendingLook(look);
    } else {
        addRenderer(look.renderer);
    }
    return look.renderer;
}

// On success the look counts as loaded although it has no node yet. On failure nothing in the look
// has changed, and the caller has to load the image itself.
bool Button::deferLook(Look& look, const std::string& name, TextureResType type)
{
    if (look.renderer != nullptr || type != TextureResType::SPRITE_FRAME) {
        return false;
    }
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr || !frame->hasTexture()) {
        return false;
    }
    // Retained, so the frame outlives its removal from the cache while it waits.
    assignRetained(look.pendingFrame, frame);
    look.fileName = name;
    look.type = type;
    // Set now rather than when the node is made: onPressStateChangedToPressed reads it to choose
    // between showing the pressed image and altering the normal one.
    look.loaded = true;
    look.dirty = true;
    return true;
}

void Button::loadPendingLook(Look& look)
{
    // Placed first and loaded after, as a node made empty and given its image later: the
    // image takes the colour and opacity passed down as it is cut.
    addRenderer(look.renderer);
    // The casts hold because makeRenderer has just chosen the node's class by the same flag, and
    // setScale9Enabled drops every node when the flag changes.
    if (_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(look.renderer)->initWithSpriteFrame(look.pendingFrame, look.capInsets);
    } else {
        static_cast<Sprite*>(look.renderer)->setSpriteFrame(look.pendingFrame);
    }
    // The size is known only once the frame is in the node. The look is still dirty from
    // deferLook, so adaptRenderers will fit the node with this size.
    look.textureSize = look.renderer->getContentSize();
    assignRetained(look.pendingFrame, nullptr);
}

Node* Button::getNormalRenderer() const
{
    // The const getters can change the button: asking for a missing node makes it, and asking for
    // the pressed or disabled one makes the normal one too.
    return const_cast<Button*>(this)->rendererOf(const_cast<Button*>(this)->_normal);
}

Node* Button::getPressedRenderer() const
{
    return const_cast<Button*>(this)->rendererOf(const_cast<Button*>(this)->_pressed);
}

Node* Button::getDisabledRenderer() const
{
    return const_cast<Button*>(this)->rendererOf(const_cast<Button*>(this)->_disabled);
}

// Rebuilds the nodes in the other mode from the stored names, types and insets. The order matters:
// old nodes go first, images are loaded into the new ones, and only then are these attached and
// the current look applied.
void Button::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    // The look is applied again below.
    _brightStyle = BrightStyle::NONE;
    _scale9Enabled = enabled;
    // The pointers must be cleared before the next loop, because deferLook refuses a look that
    // still has a node.
    for (Look* look : {&_normal, &_pressed, &_disabled}) {
        if (look->renderer != nullptr) {
            removeProtectedChild(look->renderer);
            look->renderer = nullptr;
        }
    }
    // A named image is loaded into its new node before the node joins the button; a
    // pressed or disabled one at hand waits for its node.
    for (Look* look : {&_normal, &_pressed, &_disabled}) {
        // A look that never had an image gets no node here; rendererOf makes one if it is asked
        // for.
        if (look->fileName.empty()) {
            continue;
        }
        // The normal image is never deferred, since its size is needed for the button at once.
        if (look == &_normal || !deferLook(*look, look->fileName, look->type)) {
            // The look gets its node now, and rendererOf returns an existing node without cutting
            // a waiting frame, so an old frame would only be held for nothing.
            assignRetained(look->pendingFrame, nullptr);
            look->renderer = makeRenderer(*look);
        }
    }
    loadTextureNormal(_normal.fileName, _normal.type);
    // A look without a node is either empty or deferred again just above, so there is nothing to
    // load into.
    if (_pressed.renderer != nullptr) {
        loadTexturePressed(_pressed.fileName, _pressed.type);
    }
    if (_disabled.renderer != nullptr) {
        loadTextureDisabled(_disabled.fileName, _disabled.type);
    }
    // Attached in the order normal, pressed, disabled, because nodes of equal z draw in the order
    // they were added.
    for (Look* look : {&_normal, &_pressed, &_disabled}) {
        if (look->renderer != nullptr) {
            addRenderer(look->renderer);
        }
    }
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

// Loads at once, making the node if needed. If a sprite frame was still waiting, rendererOf first
// cuts it into the new node, and the image loaded here then replaces it.
void Button::loadLook(Look& look, const std::string& name, TextureResType type)
{
    Node* renderer = rendererOf(look);
    look.fileName = name;
    look.type = type;
    loadRendererTexture(renderer, _scale9Enabled, name, type, look.capInsets);
    // Read after loading, as the node has the new image's size only then. adaptRenderers uses it
    // for the fit.
    look.textureSize = renderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
}

// Always loads at once, unlike the other two, because the button may take its size from this
// image.
void Button::loadTextureNormal(const std::string& normal, TextureResType type)
{
    if (normal.empty()) {
        return;
    }
    loadLook(_normal, normal, type);
    updateContentSizeWithTextureSize(_normal.textureSize);
    _normal.loaded = true;
    _normal.dirty = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureResType type)
{
    // An empty name does not take the pressed image away: loaded stays true once set, so the
    // button keeps swapping images on a press.
    if (selected.empty()) {
        return;
    }
    if (!deferLook(_pressed, selected, type)) {
        loadLook(_pressed, selected, type);
    }
    _pressed.loaded = true;
    // A new image may differ in size from the last, so the scale has to be worked out again even
    // if the button's own size stays the same.
    _pressed.dirty = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType type)
{
    if (disabled.empty()) {
        return;
    }
    // A sprite frame at hand waits for the first disabled look; a file, a missing frame or a look
    // that already has its node is loaded immediately.
    if (!deferLook(_disabled, disabled, type)) {
        loadLook(_disabled, disabled, type);
    }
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

void Button::applyCapInsets(Look& look, const Rect& capInsets)
{
    // Stored even with nine-slice off, so that turning it on later finds the insets.
    look.capInsets = capInsets;
    // A node made later is cut with the stored insets when its image loads.
    if (_scale9Enabled && look.renderer != nullptr) {
        static_cast<extension::Scale9Sprite*>(look.renderer)->setCapInsets(capInsets);
    }
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    applyCapInsets(_normal, capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    applyCapInsets(_pressed, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    applyCapInsets(_disabled, capInsets);
}

// Title

Label* Button::titleRenderer()
{
    // Makes the label on first use and brings it up to date with all that was set before: font,
    // colour, position and flips. From then on the setters write to the label, and _pendingTitle
    // is no longer read.
    if (_titleRenderer != nullptr) {
        return _titleRenderer;
    }
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, kTitleZ, kRendererTag);
    // The flags tell "never set" from a set value, so an untouched label keeps its own font.
    if (_pendingTitle.systemFontNameSet) {
        _titleRenderer->setSystemFontName(_pendingTitle.systemFontName);
    }
    if (_pendingTitle.systemFontSizeSet) {
        _titleRenderer->setSystemFontSize(_pendingTitle.systemFontSize);
    }
    _titleRenderer->setColor(_pendingTitle.color);
    // The centre of the button, for example (100, 40) for a size of 200 by 80. onSizeChanged keeps
    // it there afterwards.
    _titleRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _titleRenderer->setScaleX(_flippedX ? -1.0f : 1.0f);
    _titleRenderer->setScaleY(_flippedY ? -1.0f : 1.0f);
    return _titleRenderer;
}

Label* Button::getTitleRenderer() const
{
    return const_cast<Button*>(this)->titleRenderer();
}

void Button::setTitleText(const std::string& text)
{
    // A label without text is what a button without a label shows.
    if (_titleRenderer == nullptr && text.empty()) {
        return;
    }
    titleRenderer()->setString(text);
}

const std::string& Button::getTitleText() const
{
    // Static because the method returns a reference, which must stay valid after the call.
    static const std::string kNoText;
    return _titleRenderer != nullptr ? _titleRenderer->getString() : kNoText;
}

void Button::setTitleColor(const Color3B& color)
{
    if (_titleRenderer == nullptr) {
        _pendingTitle.color = color;
        return;
    }
    _titleRenderer->setColor(color);
}

const Color3B& Button::getTitleColor() const
{
    // Must follow the same rule as setTitleColor: once the label exists, the pending colour is out
    // of date.
    return _titleRenderer != nullptr ? _titleRenderer->getColor() : _pendingTitle.color;
}

void Button::setTitleFontName(const std::string& fontName)
{
    _titleIsTrueType = FileUtils::getInstance()->isFileExistRemembered(fontName);
    if (_titleIsTrueType) {
        // A TrueType font is not among the settings that _pendingTitle can hold, so the label is
        // made here even if there is no text.
        Label* title = titleRenderer();
        // Starts from the label's present configuration so that its other fields are kept. The
        // size is the stored one, 10 unless it was set.
        TTFConfig config = title->getTTFConfig();
        config.fontFilePath = fontName;
        config.fontSize = _titleFontSize;
        // A file that is no usable font leaves a system-font title (logged by the label).
        _titleIsTrueType = title->setTTFConfig(config);
    } else if (_titleRenderer != nullptr) {
        _titleRenderer->setSystemFontName(fontName);
    } else {
        _pendingTitle.systemFontName = fontName;
        _pendingTitle.systemFontNameSet = true;
    }
    // Stored whichever branch ran, since the getter and cloning read the name from here and not
    // from the label.
    _titleFontName = fontName;
}

void Button::setTitleFontSize(float size)
{
    if (_titleIsTrueType) {
        // A TrueType title always has its label.
        TTFConfig config = _titleRenderer->getTTFConfig();
        // The cast drops the fraction: 18.7 becomes 18, here and in _titleFontSize, while a system
        // font is handed 18.7 itself.
        config.fontSize = static_cast<int>(size);
        _titleRenderer->setTTFConfig(config);
    } else if (_titleRenderer != nullptr) {
        _titleRenderer->setSystemFontSize(size);
    } else {
        _pendingTitle.systemFontSize = size;
        _pendingTitle.systemFontSizeSet = true;
    }
    _titleFontSize = static_cast<int>(size);
}

// Looks

void Button::showRenderers(bool normal, bool pressed, bool disabled)
{
    // The flags are set before any node is made, because makeRenderer takes the visibility from
    // them.
    _normal.shown = normal;
    _pressed.shown = pressed;
    _disabled.shown = disabled;
    for (Look* look : {&_normal, &_pressed, &_disabled}) {
        // Only a waiting frame is worth a node here. A look without an image stays without one,
        // even when its state is shown.
        if (look->shown && look->pendingFrame != nullptr) {
            rendererOf(*look);
        }
        if (look->renderer != nullptr) {
            look->renderer->setVisible(look->shown);
        }
    }
}

void Button::onPressStateChangedToNormal()
{
    showRenderers(true, false, false);
    // With a pressed image a press only swaps visibility, so the normal image has no tint or bump
    // to undo.
    if (_pressed.loaded) {
        return;
    }
    if (_scale9Enabled) {
        // Undoes the grey tint of the press. The button's own colour and opacity reach
        // the images by cascading, so the images themselves go back to white and opaque.
        for (const Look* look : {&_normal, &_pressed, &_disabled}) {
            if (look->renderer != nullptr) {
                look->renderer->setColor(Color3B::WHITE);
                look->renderer->setOpacity(255);
            }
        }
    } else if (_normal.renderer != nullptr) {
        // Actions are stopped first, as one still running could change the scale again after it is
        // set.
        _normal.renderer->stopAllActions();
        _normal.renderer->setScale(_normalScale.x, _normalScale.y);
    }
}

void Button::onPressStateChangedToPressed()
{
    if (_pressed.loaded) {
        showRenderers(false, true, false);
        return;
    }
    // There is no pressed image, so the normal one stays visible and is altered to show the press.
    showRenderers(true, true, false);
    if (_normal.renderer == nullptr) {
        return;
    }
    if (_scale9Enabled) {
        _normal.renderer->setColor(kPressedTint);
    } else {
        _normal.renderer->stopAllActions();
        // The bump is added to the fitted scale, not multiplied: 0.5 becomes 0.6 and 2.0 becomes
        // 2.1. Starting from the stored scale keeps repeated presses from adding up.
        _normal.renderer->setScale(_normalScale.x + kPressedScaleBump, _normalScale.y + kPressedScaleBump);
    }
}

void Button::onPressStateChangedToDisabled()
{
    // Only the disabled look is left visible, so without a disabled image no image shows in this
    // state.
    showRenderers(false, false, true);
    // Undoes a press bump. Nine-slice images are never bumped, and their scale carries
    // the flip.
    if (_scale9Enabled) {
        return;
    }
    if (_normal.renderer != nullptr) {
        _normal.renderer->setScale(_normalScale.x, _normalScale.y);
    }
    if (_pressed.renderer != nullptr) {
        _pressed.renderer->setScale(_pressedScale.x, _pressedScale.y);
    }
}

Node* Button::getVirtualRenderer()
{
    // The disabled state wins over the bright style. As the lookup goes through rendererOf, asking
    // may make the node.
    if (!_bright) {
        return rendererOf(_disabled);
    }
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return rendererOf(_normal);
    case BrightStyle::HIGHLIGHT:
        return rendererOf(_pressed);
    case BrightStyle::NONE:
        break;
    }
    return nullptr;
}

// Flips, size and drawing

void Button::updateFlippedX()
{
    // The label is mirrored by a scale of -1, which works without moving it because its anchor is
    // its centre.
    if (_titleRenderer != nullptr) {
        _titleRenderer->setScaleX(_flippedX ? -1.0f : 1.0f);
    }
    for (const Look* look : {&_normal, &_pressed, &_disabled}) {
        if (look->renderer != nullptr) {
            flipRendererX(look->renderer, _scale9Enabled, _flippedX);
        }
    }
}

void Button::updateFlippedY()
{
    if (_titleRenderer != nullptr) {
        _titleRenderer->setScaleY(_flippedY ? -1.0f : 1.0f);
    }
    for (const Look* look : {&_normal, &_pressed, &_disabled}) {
        if (look->renderer != nullptr) {
            flipRendererY(look->renderer, _scale9Enabled, _flippedY);
        }
    }
}

void Button::onSizeChanged()
{
    Widget::onSizeChanged();
    if (_titleRenderer != nullptr) {
        _titleRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    }
    // Nothing is fitted here. However often the size changes before adaptRenderers runs, each node
    // is fitted once.
    _normal.dirty = true;
    _pressed.dirty = true;
    _disabled.dirty = true;
}

void Button::adaptRenderers()
{
    // A look without its node yet is fitted at the first visit after it is made.
    if (_normal.dirty && _normal.renderer != nullptr) {
        // The fitted scale is kept because press changes start from it and return to it.
        _normalScale = fitRenderer(_normal.renderer, _scale9Enabled, _normal.textureSize);
        _normal.dirty = false;
    }
    if (_pressed.dirty && _pressed.renderer != nullptr) {
        _pressedScale = fitRenderer(_pressed.renderer, _scale9Enabled, _pressed.textureSize);
        _pressed.dirty = false;
    }
    if (_disabled.dirty && _disabled.renderer != nullptr) {
        // The result is dropped, as no state change alters or restores the disabled image's scale.
        fitRenderer(_disabled.renderer, _scale9Enabled, _disabled.textureSize);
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
    // Copied before the mode switch, which passes this value on to switchAdaptModeForNineSlice.
    _prevIgnoreSize = button->_prevIgnoreSize;
    // The mode is set before the images are loaded, so that nodes are made in the right class at
    // once and need no rebuilding.
    setScale9Enabled(button->_scale9Enabled);
    loadTextureNormal(button->_normal.fileName, button->_normal.type);
    loadTexturePressed(button->_pressed.fileName, button->_pressed.type);
    loadTextureDisabled(button->_disabled.fileName, button->_disabled.type);
    setCapInsetsNormalRenderer(button->_normal.capInsets);
    setCapInsetsPressedRenderer(button->_pressed.capInsets);
    setCapInsetsDisabledRenderer(button->_disabled.capInsets);
    // getTitleText and getTitleColor do not make a label on the model, and an empty title makes
    // none here.
    setTitleText(button->getTitleText());
    setTitleFontName(button->_titleFontName);
    // Comes after the name: a TrueType font was just set up with this button's own stored size,
    // and this call replaces it with the model's.
    setTitleFontSize(static_cast<float>(button->_titleFontSize));
    setTitleColor(button->getTitleColor());
}

} // namespace ui
} // namespace engine
