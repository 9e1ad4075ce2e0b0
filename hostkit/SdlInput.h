#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#include "hostkit/PlatformTouch.h"

namespace hostkit {

class KeyboardHandler;
class LifecycleHandler;
class TouchHandler;

// Turns SDL's window events into touches, keyboard input and life-cycle calls. The
// mouse is one touch; of the fingers only the first one down is followed until it
// lifts, so touches arrive one at a time. Losing focus, minimising, or the mouse
// leaving the window with its button down cancels the live touch, so none is held
// for ever. While text input is on, committed text, Backspace and Return (as "\n")
// go to the keyboard handler; Escape is the back key at any time, and losing focus
// releases it.
class SdlInput {
public:
    static constexpr intptr_t kMouseTouchId = -1;

    void setTouchHandler(TouchHandler* handler) { _touches = handler; }
    void setLifecycleHandler(LifecycleHandler* handler) { _lifecycle = handler; }
    void setKeyboardHandler(KeyboardHandler* handler) { _keyboard = handler; }
    // Window size in points and drawable size in pixels: mouse points are scaled by
    // their ratio, finger positions (0 to 1) by the drawable size.
    void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // Starts or stops SDL's text events.
    void setTextInputActive(bool active);
    bool isTextInputActive() const { return _textInput; }

    // False when the event asks the application to quit.
    bool handle(const SDL_Event& event);
    // Handles every event waiting in SDL's queue; false when one asked to quit.
    bool handlePendingEvents();

    bool hasLiveTouch() const { return _live != Source::NONE; }
    bool isBackKeyDown() const { return _backKeyDown; }
    bool isInBackground() const { return _background; }

private:
    enum class Source { NONE, MOUSE, FINGER };
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };

    void handleMouseButton(const SDL_MouseButtonEvent& button, bool down);
    void handleMouseMotion(const SDL_MouseMotionEvent& motion);
    void handleFinger(const SDL_TouchFingerEvent& finger);
    void handleWindow(const SDL_WindowEvent& window);
    void handleText(const SDL_TextInputEvent& text);
    void handleKey(const SDL_KeyboardEvent& key);
    void releaseBackKey();
    void enterBackground();
    void enterForeground();
    void cancelLiveTouch();
    void send(Phase phase, const PlatformTouch& touch);

    TouchHandler* _touches = nullptr;
    LifecycleHandler* _lifecycle = nullptr;
    KeyboardHandler* _keyboard = nullptr;
    float _mouseScaleX = 1.0f;
    float _mouseScaleY = 1.0f;
    float _drawableWidth = 0.0f;
    float _drawableHeight = 0.0f;

    Source _live = Source::NONE;
    SDL_TouchID _fingerDevice = 0;
    SDL_FingerID _finger = 0;
    PlatformTouch _last;
    bool _background = false;
    bool _textInput = false;
    bool _backKeyDown = false;
};

} // namespace hostkit
