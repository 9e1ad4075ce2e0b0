#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/KeyboardHandler.h"

namespace hostkit {

class LifecycleHandler;
class TouchHandler;

// Pixel layout asked of every surface: 8-bit colour channels with alpha, 24-bit depth and
// 8-bit stencil (the headless surface adds depth and stencil on first use).
struct GLSurfaceConfig {
    int width = 850;
    int height = 510;
    std::string title = "savlen";
};

// A current OpenGL ES 2 context with something to draw into. One back end per
// platform path: headless (EGL, no window) and windowed (SDL2).
class GLSurface {
public:
    virtual ~GLSurface();

    virtual bool makeCurrent() = 0;
    // The surface whose context this thread made current last; null when none.
    static GLSurface* current();
    // Shows the frame (windowed) or finishes it (headless), after the present
    // observer saw it.
    void present();
    // Called with the finished frame just before it is shown, while its pixels can
    // still be read (screenshots). Empty to remove.
    void setPresentObserver(std::function<void(const GLSurface&)> observer) { _presentObserver = std::move(observer); }
    // The framebuffer drawing goes to when the engine binds "the default" one.
    virtual unsigned int framebuffer() const = 0;
    // Makes sure the framebuffer has its depth and stencil buffer (cleared when it is
    // added); the context must be current. A surface may leave them out until then,
    // since without them a software rasteriser draws 2D much faster. False when they
    // cannot be had.
    virtual bool requireDepthStencil() { return true; }
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isHeadless() const = 0;
    // Handles pending window-system events; false once the window was closed.
    virtual bool processEvents() { return true; }
    // Where the window's touches go (not owned); scripted touches are handed to it too.
    virtual void setTouchHandler(TouchHandler* handler) { _touchHandler = handler; }
    TouchHandler* touchHandler() const { return _touchHandler; }
    // Where life-cycle changes go (not owned); a surface without a window has none.
    virtual void setLifecycleHandler(LifecycleHandler*) {}
    // Drawable pixels per window point.
    virtual float contentScale() const { return 1.0f; }

    // Where the window's keyboard goes (not owned).
    virtual void setKeyboardHandler(KeyboardHandler* handler) { _keyboardHandler = handler; }
    KeyboardHandler* keyboardHandler() const { return _keyboardHandler; }
    // Opens or closes the keyboard: while text input is on, typed text reaches the
    // keyboard handler, which hears will-show and did-show around the start and
    // will-hide and did-hide around the stop. Nothing when unchanged.
    void setTextInputActive(bool active);
    bool isTextInputActive() const { return _textInputActive; }

    // RGBA rows of the current drawing, top row first.
    std::vector<uint8_t> readPixels() const;

    // Whether the frames drawn from now on are looked at. A frame nobody sees may skip
    // filling its pixels (the scene still visits and issues every draw call); a window
    // always shows them. The context must be current.
    virtual void setFramesSeen(bool) {}

protected:
    virtual void doPresent() = 0;
    // Back ends call it once their context is current on this thread.
    void becameCurrent();
    // The window system's side of starting or stopping text input.
    virtual void applyTextInputActive(bool) {}

private:
    void notifyKeyboard(KeyboardHandler::Notification notification) const;

    std::function<void(const GLSurface&)> _presentObserver;
    TouchHandler* _touchHandler = nullptr;
    KeyboardHandler* _keyboardHandler = nullptr;
    bool _textInputActive = false;
};

// A GL entry point the GLES2 library does not export (an extension's), from the EGL
// driver; null when it has none. Some drivers answer only while a context is current.
using GLProc = void (*)();
GLProc glProcAddress(const char* name);
// Whether a space-separated extension list (GL or EGL) names the extension; false for
// a null list.
bool hasExtensionName(const char* list, const char* name);

// EGL surfaceless context with a frame buffer object; null (and a log line) on failure.
std::unique_ptr<GLSurface> createHeadlessSurface(const GLSurfaceConfig& config);
// Ends EGL's headless display: the last GL step of a process, once no headless surface
// is left. The driver's threads are joined and its memory freed. Loaded libraries stay
// loaded: unloading code at exit gains nothing, and what the driver kept until then
// would lose its name for a leak checker.
void endHeadlessGL();
// SDL2 window with a GLES2 context; null (and a log line) on failure.
std::unique_ptr<GLSurface> createWindowSurface(const GLSurfaceConfig& config);

} // namespace hostkit
