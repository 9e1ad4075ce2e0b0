/*
 * Draws a check box from a set of sprites stacked on one another and flips its selected state when
 * a touch is released on it. Unlike the button, it makes all its sprites up front in initRenderer,
 * which has to run before anything is loaded or shown. Images go through loadPart, and each press
 * state picks its sprites through show, with the crosses following _isSelected. A release toggles
 * the state first and then reports it through fireEvent. Size changes and new images mark sprites
 * dirty, and adaptRenderers fits those later.
 */
#include "engine/widgets/CheckBox.h"

#include "engine/core/ObjectFactory.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace ui {

namespace {

// Built during static initialisation, which lets the factory make a check box by its name.
const ObjectFactory::TypeEntry s_registration("CheckBox", &CheckBox::createInstance);

// All the sprites share one z, so their order in _images, in which they are added, decides what
// draws on top.
constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

CheckBox* CheckBox::create()
{
    return createAutoreleased<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
    const std::string& cross, const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
    TextureResType type)
{
    return createAutoreleased<CheckBox>(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled,
        type);
}

CheckBox::CheckBox()
{
    setTouchEnabled(true);
}

CheckBox::~CheckBox() = default;

bool CheckBox::init()
{
    if (!Widget::init()) {
        return false;
    }
    setSelectedState(false);
    return true;
}

bool CheckBox::init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
    const std::string& backGroundDisabled, const std::string& frontCrossDisabled, TextureResType type)
{
    // The plain init comes first because loading writes into the sprites, which must exist by
    // then.
    if (!init()) {
        return false;
    }
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, type);
    return true;
}

void CheckBox::initRenderer()
{
    // The sprites start without an image and stay for the life of the check box, so the loading,
    // flip and fit code uses them without null checks.
    for (Image& image : _images) {
        image.renderer = Sprite::create();
        addProtectedChild(image.renderer, kRendererZ, kRendererTag);
    }
}

// Loading

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
    const std::string& cross, const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
    TextureResType type)
{
    loadTextureBackGround(backGround, type);
    loadTextureBackGroundSelected(backGroundSelected, type);
    loadTextureFrontCross(cross, type);
    loadTextureBackGroundDisabled(backGroundDisabled, type);
    loadTextureFrontCrossDisabled(frontCrossDisabled, type);
}

// The shared path of all the loaders. An empty name leaves the part as it was, so a part can be
// replaced but not cleared.
void CheckBox::loadPart(Part part, const std::string& name, TextureResType type)
{
    if (name.empty()) {
        return;
    }
    Image& image = _images[part];
    image.fileName = name;
    image.type = type;
    // A check box has no nine-slice mode, hence false and zero insets.
    loadRendererTexture(image.renderer, false, name, type, Rect::ZERO);
    updateFlippedX();
    updateFlippedY();
    // The background alone can size the check box; the other parts are fitted to whatever size
    // results.
    if (part == BACKGROUND) {
        updateContentSizeWithTextureSize(image.renderer->getContentSize());
    }
    // The new image may have another size, so its old scale no longer fits.
    image.dirty = true;
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType type)
{
    loadPart(BACKGROUND, name, type);
}

void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureResType type)
{
    loadPart(BACKGROUND_SELECTED, name, type);
}

void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType type)
{
    loadPart(FRONT_CROSS, name, type);
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureResType type)
{
    loadPart(BACKGROUND_DISABLED, name, type);
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureResType type)
{
    loadPart(FRONT_CROSS_DISABLED, name, type);
}

// State and events

void CheckBox::setSelectedState(bool selected)
{
    // No event is sent from here. Handlers hear only of changes made by a touch, so a handler may
    // call this without setting off another event.
    if (_isSelected == selected) {
        return;
    }
    _isSelected = selected;
    _images[FRONT_CROSS].renderer->setVisible(selected);
}

void CheckBox::addEventListenerCheckBox(Ref* target, CheckBoxSelector selector)
{
    // This pair and the callback are independent: setting one does not remove the other, and with
    // both set, both are called.
    _checkBoxEventListener = target;
    _checkBoxEventSelector = selector;
}

void CheckBox::addEventListener(const CheckBoxCallback& callback)
{
    _checkBoxEventCallback = callback;
}

void CheckBox::releaseUpEvent()
{
    Widget::releaseUpEvent();
    // The state changes before the event is sent, so a handler already sees the new one. An
    // unselected box becomes selected and sends SELECTED.
    setSelectedState(!_isSelected);
    fireEvent(_isSelected ? EventType::SELECTED : EventType::UNSELECTED);
}

void CheckBox::fireEvent(EventType event)
{
    if (_checkBoxEventCallback) {
        // A copy: the handler may replace the callback while it runs.
        const CheckBoxCallback callback = _checkBoxEventCallback;
        callback(this, event);
    }
    // Checked after the callback has run, so a listener that the callback sets or removes already
    // counts for this event. Both target and selector are needed.
    if (_checkBoxEventListener != nullptr && _checkBoxEventSelector != nullptr) {
        (_checkBoxEventListener->*_checkBoxEventSelector)(this, event);
    }
}

// Looks

void CheckBox::show(bool background, bool backgroundSelected, bool cross, bool backgroundDisabled, bool crossDisabled)
{
    // Sets every sprite on each change, so nothing of the previous look can stay visible.
    _images[BACKGROUND].renderer->setVisible(background);
    _images[BACKGROUND_SELECTED].renderer->setVisible(backgroundSelected);
    _images[FRONT_CROSS].renderer->setVisible(cross);
    _images[BACKGROUND_DISABLED].renderer->setVisible(backgroundDisabled);
    _images[FRONT_CROSS_DISABLED].renderer->setVisible(crossDisabled);
}

void CheckBox::onPressStateChangedToNormal()
{
    show(true, false, _isSelected, false, false);
}

void CheckBox::onPressStateChangedToPressed()
{
    // The selected background replaces the normal one while pressed; the cross stays as it was,
    // since the state changes only on release.
    show(false, true, _isSelected, false, false);
}

void CheckBox::onPressStateChangedToDisabled()
{
    // The disabled look has its own cross. A selected box shows the disabled background and that
    // cross, an unselected one the background alone.
    show(false, false, false, true, _isSelected);
}

Node* CheckBox::getVirtualRenderer()
{
    // The background stands for the whole check box in every state, even while another sprite is
    // the one shown.
    return _images[BACKGROUND].renderer;
}

Size CheckBox::getVirtualRendererSize() const
{
    const Sprite* background = _images[BACKGROUND].renderer;
    // Zero covers a call made before initRenderer has made the sprites.
    return background != nullptr ? background->getContentSize() : Size::ZERO;
}

// Flips, size and drawing

void CheckBox::updateFlippedX()
{
    // Hidden sprites are flipped too, so a later state change needs to set visibility only.
    for (Image& image : _images) {
        flipRendererX(image.renderer, false, _flippedX);
    }
}

void CheckBox::updateFlippedY()
{
    for (Image& image : _images) {
        flipRendererY(image.renderer, false, _flippedY);
    }
}

void CheckBox::onSizeChanged()
{
    Widget::onSizeChanged();
    // Each sprite has its own scale, so a new size makes all of them due for fitting.
    for (Image& image : _images) {
        image.dirty = true;
    }
}

void CheckBox::adaptRenderers()
{
    for (Image& image : _images) {
        if (image.dirty) {
            // Each sprite is fitted from its own image size, so parts of different sizes get
            // different scales.
            fitRenderer(image.renderer, false, image.renderer->getContentSize());
            image.dirty = false;
        }
    }
}

// Cloning

void CheckBox::copySpecialProperties(Widget* model)
{
    auto* checkBox = dynamic_cast<CheckBox*>(model);
    if (checkBox == nullptr) {
        return;
    }
    // Relies on the parts being numbered without gaps from BACKGROUND up to PART_COUNT. Parts the
    // model has no image for are skipped by loadPart.
    for (int part = BACKGROUND; part < PART_COUNT; ++part) {
        loadPart(static_cast<Part>(part), checkBox->_images[part].fileName, checkBox->_images[part].type);
    }
    setSelectedState(checkBox->_isSelected);
    // The clone reports to the same handlers as the model; they can tell the two apart by the
    // sender passed with the event.
    _checkBoxEventListener = checkBox->_checkBoxEventListener;
    _checkBoxEventSelector = checkBox->_checkBoxEventSelector;
    _checkBoxEventCallback = checkBox->_checkBoxEventCallback;
}

} // namespace ui
} // namespace engine
