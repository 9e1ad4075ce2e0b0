/*
 * Turns the widget's press states into movements or a scale action on one armature. setArmature
 * does the setting up: it swaps the held reference, stores the movement names, starts the normal
 * one, adds the armature as a child and fits the widget around it. After that the press callbacks
 * choose by _pressed: with a name they go through showMovement, without one through swellTo. The
 * armature is held twice, by _armature's own reference and as a child, so both ties have to be
 * undone when it is replaced.
 */
#include "game/core/ButtonArmature.h"

#include "engine/core/Log.h"
#include "engine/editor-data/Armature.h"
#include "engine/scene/ScaleTo.h"

namespace {

const float kHeldScale = 1.1f;
const float kSwellSeconds = 0.1f;
const float kShrinkSeconds = 0.05f;

} // namespace

ButtonArmature* ButtonArmature::create(editor::Armature* armature, const std::string& normal,
    const std::string& pressed, const std::string& disabled)
{
    return engine::createAutoreleased<ButtonArmature>(armature, normal, pressed, disabled);
}

ButtonArmature* ButtonArmature::create(const std::string& armatureName, const std::string& normal,
    const std::string& pressed, const std::string& disabled)
{
    // A null armature still gives a button: setArmature logs it and leaves the widget at size
    // zero.
    return create(editor::Armature::create(armatureName), normal, pressed, disabled);
}

ButtonArmature::~ButtonArmature()
{
    if (_armature != nullptr) {
        _armature->release();
    }
}

bool ButtonArmature::init(editor::Armature* armature, const std::string& normal, const std::string& pressed,
    const std::string& disabled)
{
    if (!engine::ui::Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    setArmature(armature, normal, pressed, disabled);
    return true;
}

bool ButtonArmature::hitTest(const engine::Vec2& worldPoint)
{
    // Refusing the hit here is what keeps a button without an armature from taking touches, since
    // init enables them regardless.
    return _armature != nullptr && engine::ui::Widget::hitTest(worldPoint);
}

engine::Size ButtonArmature::getVirtualRendererSize() const
{
    return getArmatureBoundingBox().size;
}

void ButtonArmature::setArmature(editor::Armature* armature, const std::string& normal, const std::string& pressed,
    const std::string& disabled)
{
    // This must come before setArmatureRef, while _armature still points to the old one;
    // afterwards the old armature could no longer be reached and would stay on show.
    if (_armature != nullptr && _armature != armature) {
        _armature->removeFromParent();
    }
    setArmatureRef(armature);
    setMovementNames(normal, pressed, disabled);
    if (armature == nullptr) {
        engine::log("button armature: no armature given; the button takes no touches");
        setSize(engine::Size::ZERO);
        return;
    }
    if (!_normal.empty()) {
        play(_normal);
    }
    // Setting the same armature again finds it already in place, so it is not added twice.
    if (armature->getParent() != this) {
        addChild(armature);
    }
    setSize(getArmatureBoundingBox().size);
    // A content size of 120 by 80 puts the armature at (60, 40).
    armature->setPosition(getContentSize().width / 2.0f, getContentSize().height / 2.0f);
}

void ButtonArmature::setMovementNames(const std::string& normal, const std::string& pressed,
    const std::string& disabled)
{
    _normal = normal;
    _pressed = pressed;
    _disabled = disabled;
}

void ButtonArmature::onMovementEvent(editor::Armature* /*armature*/, editor::MovementEventType type,
    const std::string& /*movementId*/)
{
    // Events other than the two endings leave the listener in place.
    if (_armature == nullptr
        || (type != editor::MovementEventType::COMPLETE && type != editor::MovementEventType::LOOP_COMPLETE)) {
        return;
    }
    _armature->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
}

engine::Rect ButtonArmature::getArmatureBoundingBox() const
{
    return _armature != nullptr ? _armature->getBoundingBox() : engine::Rect::ZERO;
}

void ButtonArmature::setArmatureRef(editor::Armature* armature)
{
    if (armature == _armature) {
        return;
    }
    // Retained before the old one is released, in case the old armature holds the last other
    // reference to the new one.
    if (armature != nullptr) {
        armature->retain();
    }
    if (_armature != nullptr) {
        _armature->release();
    }
    _armature = armature;
}

void ButtonArmature::play(const std::string& movement)
{
    if (_armature == nullptr) {
        engine::log("button armature: \"%s\" not played, the button has no armature", movement.c_str());
        return;
    }
    _armature->getAnimation()->play(movement);
}

void ButtonArmature::setMovementEventCallFunc(const MovementListener& listener)
{
    if (_armature == nullptr) {
        engine::log("button armature: movement listener not set, the button has no armature");
        return;
    }
    _armature->getAnimation()->setMovementEventCallFunc(listener);
}

void ButtonArmature::onPressStateChangedToNormal()
{
    if (_armature == nullptr) {
        return;
    }
    // Without a pressed movement the press changed only the scale, so going back to 1.0 is enough
    // and the normal movement is not started again.
    if (_pressed.empty()) {
        swellTo(1.0f, kShrinkSeconds);
        return;
    }
    showMovement(_normal);
}

void ButtonArmature::onPressStateChangedToPressed()
{
    if (_armature == nullptr) {
        return;
    }
    if (_pressed.empty()) {
        // A new press may arrive while the last one is still shrinking; starting from 1.0 gives
        // the full swell to 1.1 each time.
        _armature->setScale(1.0f);
        swellTo(kHeldScale, kSwellSeconds);
        return;
    }
    showMovement(_pressed);
}

void ButtonArmature::onPressStateChangedToDisabled()
{
    if (_armature != nullptr) {
        showMovement(_disabled);
    }
}

void ButtonArmature::showMovement(const std::string& movement)
{
    // Undoes any swelling before the movement shows. The callers have already checked _armature,
    // which is used here without a test.
    _armature->setScale(1.0f);
    if (!movement.empty()) {
        play(movement);
    }
}

void ButtonArmature::swellTo(float scale, float seconds)
{
    // Ends a swell or shrink still running, so two actions do not set the scale against each
    // other. Other actions on the armature stop too.
    _armature->stopAllActions();
    _armature->runAction(engine::ScaleTo::create(seconds, scale));
}
