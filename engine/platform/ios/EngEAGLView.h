#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "hostkit/KeyboardHandler.h"
#include "hostkit/TouchHandler.h"

namespace hostkit {
class GLSurface;
}

namespace engine {

class EngES2Renderer;
struct KeyboardNotificationInfo;

// The platform view: owns the surface (through its renderer), presents frames, hands
// the window's touches to the Director's GL view in frame pixels, the typed text to
// the IME dispatcher and the back key to the Director's event dispatcher.
class EngEAGLView : public hostkit::TouchHandler, public hostkit::KeyboardHandler {
public:
    // Colour formats of the drawable.
    static const char* const kEAGLColorFormatRGBA8;
    static const char* const kEAGLColorFormatRGB565;
    // Touches passed per platform event at most; more are dropped.
    static constexpr int kMaxTouchesPerEvent = 10;

    // A view over a new host surface of the frame's size: a window, or an off-screen
    // surface when windows are not used (see setUseWindows). Null when no GL context.
    static std::unique_ptr<EngEAGLView> viewWithFrame(const Rect& frame,
        const std::string& pixelFormat = kEAGLColorFormatRGB565, GLenum depthFormat = 0,
        bool preserveBackbuffer = false, bool multiSampling = false, unsigned int numberOfSamples = 0);
    // A view over a surface made by the caller.
    static std::unique_ptr<EngEAGLView> viewWithSurface(std::unique_ptr<hostkit::GLSurface> surface,
        const std::string& pixelFormat, GLenum depthFormat, bool preserveBackbuffer, bool multiSampling,
        unsigned int numberOfSamples);
    // A view over a surface someone else keeps alive for longer (tests).
    static std::unique_ptr<EngEAGLView> viewBorrowingSurface(hostkit::GLSurface* surface,
        const std::string& pixelFormat, GLenum depthFormat);

    // Whether viewWithFrame opens windows; by default when a display is present.
    static void setUseWindows(bool useWindows);

    ~EngEAGLView() override;

    EngEAGLView(const EngEAGLView&) = delete;
    EngEAGLView& operator=(const EngEAGLView&) = delete;

    // Size in pixels: the size in view units, truncated, times the content scale.
    int getWidth() const;
    int getHeight() const;
    Size surfaceSize() const { return _size; }
    float contentScaleFactor() const;
    const std::string& pixelFormat() const { return _pixelFormat; }
    GLenum depthFormat() const { return _depthFormat; }
    bool multiSampling() const { return _multiSampling; }
    void setMultiSampling(bool multiSampling) { _multiSampling = multiSampling; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
    // The context (and drawable) that must be current for drawing.
    hostkit::GLSurface* context() const;
    EngES2Renderer* renderer() const { return _renderer.get(); }

    void swapBuffers();
    // Resizes the surface to the drawable and draws one frame at once.
    void layoutSubviews();

    // The keyboard's text-input target: becoming first responder opens the keyboard,
    // resigning closes it.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // From the keyboard's did-show to its did-hide.
    bool isKeyboardShown() const { return _keyboardShown; }
    // The keyboard's frames in design units; a frame that covers nothing stays the
    // zero rectangle.
    KeyboardNotificationInfo convertKeyboardFrames(const Frames& frames) const;

    // View points to surface pixels.
    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;
    static GLenum convertPixelFormat(const std::string& pixelFormat);

    void touchesBegan(const std::vector<hostkit::PlatformTouch>& touches) override;
    void touchesMoved(const std::vector<hostkit::PlatformTouch>& touches) override;
    void touchesEnded(const std::vector<hostkit::PlatformTouch>& touches) override;
    void touchesCancelled(const std::vector<hostkit::PlatformTouch>& touches) override;

    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    void keyboardNotification(Notification notification, const Frames& frames) override;
    void backKey(bool pressed) override;

private:
    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

    EngEAGLView() = default;
    bool setupSurface(std::unique_ptr<hostkit::GLSurface> owned, hostkit::GLSurface* borrowed);
    void forwardTouches(TouchPhase phase, const std::vector<hostkit::PlatformTouch>& touches) const;
    // The view's size in view units (points).
    Size boundsSize() const;
    Rect keyboardFrameInDesign(const WindowRect& frame, bool isBegin) const;

    std::unique_ptr<EngES2Renderer> _renderer;
    std::string _pixelFormat;
    GLenum _depthFormat = 0;
    bool _preserveBackbuffer = false;
    bool _multiSampling = false;
    unsigned int _requestedSamples = 0;
    bool _discardFramebufferSupported = false;
    bool _multipleTouchEnabled = false;
    bool _keyboardShown = false;
    Size _size;
};

} // namespace engine
