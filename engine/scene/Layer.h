#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EventKeyboard.h"
#include "engine/scene/Node.h"

namespace engine {

class Acceleration;
class Event;
class EventListener;
class Touch;

// A window-sized node that receives input. Touches, keys and the accelerometer are
// switched on separately; each switch registers a listener at scene-graph priority,
// bound to the layer's virtual handlers, so layers drawn in front hear events first.
class Layer : public Node {
public:
    enum TouchMode : int32_t {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    static Layer* create();

    Layer();
    ~Layer() override;

    bool init() override;
    std::string getDescription() const override;

    // One-by-one touch handlers. The layer claims every touch that reaches it.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // All-at-once touch handlers.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void onAcceleration(Acceleration* acceleration, Event* event);

    // A changed mode or swallow flag rebuilds an enabled touch listener.
    virtual void setTouchMode(int32_t mode);
    virtual int32_t getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Only while the accelerometer is on and the layer runs.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

protected:
    // Unregisters the listener (the dispatcher owns it) and clears the field.
    void removeListener(EventListener*& listener);
    void addTouchListener();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;
    EventListener* _keyboardListener = nullptr;
    EventListener* _accelerationListener = nullptr;
    int32_t _touchMode = ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

} // namespace engine
