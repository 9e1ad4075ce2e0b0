/*
 * Drains SDL's event queue and turns the events into calls on the touch, keyboard and life-cycle
 * handlers. _live names the source of the one touch in progress: a press claims it when it is
 * free, and a lift or a cancel frees it. Flags for the back key and the background keep repeated
 * events from reaching the handlers twice. The state is kept up to date even while a handler is
 * null.
 */
#include "hostkit/SdlInput.h"

#include <cstring>
#include <vector>

#include "hostkit/KeyboardHandler.h"
#include "hostkit/LifecycleHandler.h"
#include "hostkit/SdlLibrary.h"
#include "hostkit/TouchHandler.h"

namespace hostkit {

// With a window 400 wide and a drawable 800 wide the scale is 2: the mouse at 150 becomes 300, and
// a finger at 0.25 becomes 200. A window size of zero falls back to a scale of 1.
void SdlInput::setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight)
{
    _mouseScaleX = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;
    _mouseScaleY = windowHeight > 0 ? static_cast<float>(drawableHeight) / windowHeight : 1.0f;
    _drawableWidth = static_cast<float>(drawableWidth);
    _drawableHeight = static_cast<float>(drawableHeight);
}

void SdlInput::setTextInputActive(bool active)
{
    if (active == _textInput) {
        return;
    }
    // Set before the library is looked up, so the flag follows the request even if SDL is not
    // there.
    _textInput = active;
    const SdlLibrary* sdl = SdlLibrary::get();
    if (sdl == nullptr) {
        return;
    }
    if (active) {
        sdl->startTextInput();
    } else {
        sdl->stopTextInput();
    }
}

bool SdlInput::handlePendingEvents()
{
    const SdlLibrary* sdl = SdlLibrary::get();
    if (sdl == nullptr) {
        return true;
    }
    SDL_Event event;
    bool open = true;
    // The loop goes on after a quit event, so the events behind it are still handled; one quit is
    // enough to make the result false.
    while (sdl->pollEvent(&event)) {
        if (!handle(event)) {
            open = false;
        }
    }
    return open;
}

bool SdlInput::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        // Ends a touch that is still held, since the handler might otherwise wait for its end.
        cancelLiveTouch();
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handleMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEMOTION:
        handleMouseMotion(event.motion);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handleFinger(event.tfinger);
        break;
    case SDL_WINDOWEVENT:
        handleWindow(event.window);
        break;
    case SDL_TEXTINPUT:
        handleText(event.text);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(event.key);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        break;
    case SDL_APP_WILLENTERFOREGROUND:
        enterForeground();
        break;
    default:
        break;
    }
    return true;
}

void SdlInput::handleMouseButton(const SDL_MouseButtonEvent& button, bool down)
{
    // Mouse events that SDL makes up from fingers would repeat the finger's touch.
    if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) {
        return;
    }
    const PlatformTouch touch{kMouseTouchId, button.x * _mouseScaleX, button.y * _mouseScaleY};
    // A press counts only while no touch is live, and a release only if the mouse owns the touch,
    // so a click during a finger's touch sends nothing.
    if (down && _live == Source::NONE) {
        _live = Source::MOUSE;
        send(Phase::BEGAN, touch);
    } else if (!down && _live == Source::MOUSE) {
        _live = Source::NONE;
        send(Phase::ENDED, touch);
    }
}

void SdlInput::handleMouseMotion(const SDL_MouseMotionEvent& motion)
{
    if (motion.which == SDL_TOUCH_MOUSEID || _live != Source::MOUSE) {
        return;
    }
    send(Phase::MOVED, PlatformTouch{kMouseTouchId, motion.x * _mouseScaleX, motion.y * _mouseScaleY});
}

void SdlInput::handleFinger(const SDL_TouchFingerEvent& finger)
{
    const PlatformTouch touch{static_cast<intptr_t>(finger.fingerId), finger.x * _drawableWidth,
        finger.y * _drawableHeight};
    if (finger.type == SDL_FINGERDOWN) {
        if (_live == Source::NONE) {
            _live = Source::FINGER;
            _fingerDevice = finger.touchId;
            _finger = finger.fingerId;
            send(Phase::BEGAN, touch);
        }
        return;
    }
    // Moves and lifts of other fingers stop here. Device and finger id must both match the pair
    // stored at the press.
    if (_live != Source::FINGER || finger.touchId != _fingerDevice || finger.fingerId != _finger) {
        return;
    }
    if (finger.type == SDL_FINGERMOTION) {
        send(Phase::MOVED, touch);
    } else {
        // Only a lift gets this far, as handle passes on three kinds of finger event and the other
        // two are dealt with above.
        _live = Source::NONE;
        send(Phase::ENDED, touch);
    }
}

void SdlInput::handleWindow(const SDL_WindowEvent& window)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        cancelLiveTouch();
        releaseBackKey();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // A finger's touch does not depend on the pointer, so it goes on when the mouse leaves.
        if (_live == Source::MOUSE) {
            cancelLiveTouch();
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        enterForeground();
        break;
    default:
        break;
    }
}

void SdlInput::handleText(const SDL_TextInputEvent& text)
{
    if (!_textInput || _keyboard == nullptr) {
        return;
    }
    // SDL ends the text with a zero, or fills the whole buffer.
    const size_t length = strnlen(text.text, sizeof(text.text));
    if (length > 0) {
        _keyboard->insertText(text.text, length);
    }
}

// Back keys are dealt with first, whether or not text input is on. Ordinary characters are not
// taken from key events; they arrive through handleText.
void SdlInput::handleKey(const SDL_KeyboardEvent& key)
{
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) {
        // SDL repeats the key-down event while a key is held, and the flag lets only the first one
        // through.
        if (down && !_backKeyDown) {
            _backKeyDown = true;
            if (_keyboard != nullptr) {
                _keyboard->backKey(true);
            }
        } else if (!down) {
            releaseBackKey();
        }
        return;
    }
    if (!down || !_textInput || _keyboard == nullptr) {
        return;
    }
    if (code == SDLK_BACKSPACE) {
        _keyboard->deleteBackward(); // held down, it repeats
    } else if ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && key.repeat == 0) {
        // A held Return gives a single line break, because its repeats carry a nonzero repeat
        // count.
        _keyboard->insertText("\n", 1);
    }
}

// Called for the key's release, for lost focus and for the background. Whichever comes first
// clears the flag, so the handler gets one release for each press.
void SdlInput::releaseBackKey()
{
    if (!_backKeyDown) {
        return;
    }
    _backKeyDown = false;
    if (_keyboard != nullptr) {
        _keyboard->backKey(false);
    }
}

// Minimised, hidden and the application's own background event all lead here, and the flag passes
// on only the first. The touch and the back key are released before the handler hears of the
// background.
void SdlInput::enterBackground()
{
    cancelLiveTouch();
    releaseBackKey();
    if (_background) {
        return;
    }
    _background = true;
    if (_lifecycle != nullptr) {
        _lifecycle->didEnterBackground();
    }
}

// A shown event with no background before it, as when the window first opens, sends nothing.
void SdlInput::enterForeground()
{
    if (!_background) {
        return;
    }
    _background = false;
    if (_lifecycle != nullptr) {
        _lifecycle->willEnterForeground();
    }
}

// Reuses the position and id of the last touch sent, because the events that lead to a cancel
// carry none.
void SdlInput::cancelLiveTouch()
{
    if (_live == Source::NONE) {
        return;
    }
    _live = Source::NONE;
    send(Phase::CANCELLED, _last);
}

void SdlInput::send(Phase phase, const PlatformTouch& touch)
{
    // Stored before the null test, so a handler set in the middle of a touch still gets a cancel
    // at the right place.
    _last = touch;
    if (_touches == nullptr) {
        return;
    }
    const std::vector<PlatformTouch> touches{touch};
    switch (phase) {
    case Phase::BEGAN:
        _touches->touchesBegan(touches);
        break;
    case Phase::MOVED:
        _touches->touchesMoved(touches);
        break;
    case Phase::ENDED:
        _touches->touchesEnded(touches);
        break;
    case Phase::CANCELLED:
        _touches->touchesCancelled(touches);
        break;
    }
}

} // namespace hostkit
