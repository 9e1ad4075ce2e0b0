#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#include "hostkit/PlatformTouch.h"

namespace hostkit {

class LifecycleHandler;
class TouchHandler;

// Turns SDL's window events into touches and life-cycle calls. The mouse is one
// touch; of the fingers only the first one down is followed until it lifts, so
// touches arrive one at a time. Losing focus, minimising, or the mouse leaving the
// window with its button down cancels the live touch, so none is held for ever.
class SdlInput {
public:
    static constexpr intptr_t kMouseTouchId = -1;

    void setTouchHandler(TouchHandler* handler) { _touches = handler; }
    void setLifecycleHandler(LifecycleHandler* handler) { _lifecycle = handler; }
    // Window size in points and drawable size in pixels: mouse points are scaled by
    // their ratio, finger positions (0 to 1) by the drawable size.
    void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // False when the event asks the application to quit.
    bool handle(const SDL_Event& event);

    bool hasLiveTouch() const { return _live != Source::NONE; }
    bool isInBackground() const { return _background; }

private:
    enum class Source { NONE, MOUSE, FINGER };
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };

    void handleMouseButton(const SDL_MouseButtonEvent& button, bool down);
    void handleMouseMotion(const SDL_MouseMotionEvent& motion);
    void handleFinger(const SDL_TouchFingerEvent& finger);
    void handleWindow(const SDL_WindowEvent& window);
    void enterBackground();
    void enterForeground();
    void cancelLiveTouch();
    void send(Phase phase, const PlatformTouch& touch);

    TouchHandler* _touches = nullptr;
    LifecycleHandler* _lifecycle = nullptr;
    float _mouseScaleX = 1.0f;
    float _mouseScaleY = 1.0f;
    float _drawableWidth = 0.0f;
    float _drawableHeight = 0.0f;

    Source _live = Source::NONE;
    SDL_TouchID _fingerDevice = 0;
    SDL_FingerID _finger = 0;
    PlatformTouch _last;
    bool _background = false;
};

} // namespace hostkit
