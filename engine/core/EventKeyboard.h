/*
 * Pairs a key code with a pressed flag, both set only by the constructor, so one event type serves
 * presses and releases.
 */
#pragma once

#include "engine/core/Event.h"

namespace engine {

// A key pressed or released.
class EventKeyboard : public Event {
public:
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_ESCAPE = 6,
        // Shares the value 6 with KEY_ESCAPE, so a switch cannot have a case for both.
        KEY_BACK = KEY_ESCAPE, // the device's back key
    };

    EventKeyboard(KeyCode keyCode, bool isPressed);
    ~EventKeyboard() override;

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace engine
