#pragma once

#include <cstddef>

namespace hostkit {

// Receives a window's keyboard: committed text and deletions while text input is on,
// the keyboard's appearance around each start and stop, and the back key.
class KeyboardHandler {
public:
    enum class Notification { WILL_SHOW, DID_SHOW, WILL_HIDE, DID_HIDE };

    // Window points, origin top-left.
    struct WindowRect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    // The on-screen keyboard's frame before and after its animation, and the
    // animation's length in seconds. A desktop keyboard covers nothing: both frames
    // are empty.
    struct Frames {
        WindowRect begin;
        WindowRect end;
        float duration = 0.0f;
    };

    virtual ~KeyboardHandler() = default;

    // Committed UTF-8 text, never text still being composed; Return arrives as "\n".
    virtual void insertText(const char* text, size_t length) = 0;
    virtual void deleteBackward() = 0;
    virtual void keyboardNotification(Notification notification, const Frames& frames) = 0;
    // The Escape key, which stands for the device's back key.
    virtual void backKey(bool pressed) = 0;
};

} // namespace hostkit
