/*
 * Switches touch, accelerometer and keyboard input on and off for a layer by registering listeners
 * with the node's event dispatcher. A setter records the new state, then adds or drops the
 * matching listener; the listener's lambdas call back into the layer's virtual handlers, whose
 * bodies here do nothing beyond claiming the touch. The listener fields do not own their listeners
 * and double as the sign that one is registered, so they are cleared together with the
 * registration.
 */
#include "engine/scene/Layer.h"

#include "engine/core/EventListenerAcceleration.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/StringUtils.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/Device.h"

namespace engine {

Layer* Layer::create()
{
    return createAutoreleased<Layer>();
}

// The anchor sits at the centre, so scale and rotation work about the middle, while the ignore
// flag keeps the position meaning the lower-left corner. The anchor in points follows when init
// sets the size.
Layer::Layer()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// The node's destructor removes every listener registered for the layer.
Layer::~Layer() = default;

bool Layer::init()
{
    // A virtual call: a subclass that overrides setContentSize has its version run here, before
    // the rest of its own init.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const
{
    return formatString("<Layer | Tag = %d>", _tag);
}

// Takes the field by reference so it can be nulled even when there is no dispatcher;
// setTouchEnabled relies on null to know that a new listener is due.
void Layer::removeListener(EventListener*& listener)
{
    if (listener == nullptr) {
        return;
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeEventListener(listener);
    }
    listener = nullptr;
}

// Touches

void Layer::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    if (!enabled) {
        removeListener(_touchListener);
        return;
    }
    if (_touchListener == nullptr) {
        addTouchListener();
    }
}

void Layer::addTouchListener()
{
    // Without a dispatcher nothing is created and the field stays null. Modes other than
    // ONE_BY_ONE take the all-at-once branch below, where the swallow flag is not used.
    if (_eventDispatcher == nullptr) {
        return;
    }
    // The handlers are called through the virtual table, so overrides are reached.
    if (_touchMode == ONE_BY_ONE) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        _touchListener = listener;
    }
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(int32_t mode)
{
    if (_touchMode == mode) {
        return;
    }
    // The mode is read when a listener is created, so an enabled layer is switched off and on
    // again. Both calls are needed: setTouchEnabled(true) alone returns at once because the flag
    // is already true.
    _touchMode = mode;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (_swallowsTouches == swallowsTouches) {
        return;
    }
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// Returning true claims the touch, which is what brings its later moved, ended and cancelled calls
// to this layer; an override that returns false lets the touch go.
bool Layer::onTouchBegan(Touch* /*touch*/, Event* /*event*/)
{
    return true;
}

void Layer::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}

void Layer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}

void Layer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}

void Layer::onTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

void Layer::onTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

void Layer::onTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

void Layer::onTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

// Accelerometer

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled) {
        return;
    }
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    // The old listener goes before a new one is made, so the layer has at most one; when switching
    // off, that removal completes the job.
    removeListener(_accelerationListener);
    if (!enabled || _eventDispatcher == nullptr) {
        return;
    }
    _accelerationListener = EventListenerAcceleration::create(
        [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
}

void Layer::setAccelerometerInterval(double interval)
{
    // The interval is not stored: a call made while the accelerometer is off or the layer is not
    // running is dropped and must be repeated later.
    if (_accelerometerEnabled && _running) {
        Device::setAccelerometerInterval(static_cast<float>(interval));
    }
}

void Layer::onAcceleration(Acceleration* /*acceleration*/, Event* /*event*/) {}

// Keyboard. No key events are produced on this platform; the listener is there for
// whatever source dispatches them.

void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled) {
        return;
    }
    _keyboardEnabled = enabled;
    removeListener(_keyboardListener);
    if (!enabled || _eventDispatcher == nullptr) {
        return;
    }
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](EventKeyboard::KeyCode keyCode, Event* event) { onKeyPressed(keyCode, event); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode keyCode, Event* event) { onKeyReleased(keyCode, event); };
    _keyboardListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
}

void Layer::onKeyPressed(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}

void Layer::onKeyReleased(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}

} // namespace engine
