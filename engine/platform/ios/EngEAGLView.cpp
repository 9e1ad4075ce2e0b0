/*
 * Connects a host GL surface to the engine: it creates or borrows the surface, has a renderer
 * built on it, and passes the surface's input on. Touches go to the Director's GL view, text and
 * keyboard notices to the IME dispatcher, and the back key to the event dispatcher. Three units
 * meet here: points (bounds), drawable pixels (touches, backing size) and the GL view's design
 * units (keyboard frames). The surface and the run loop hold raw pointers to the view, which setup
 * registers and the destructor takes back.
 */
#include "engine/platform/ios/EngEAGLView.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/EventKeyboard.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/core/KeyboardNotificationInfo.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/platform/ios/EngES2Renderer.h"
#include "hostkit/GLSurface.h"
#include "hostkit/RunLoop.h"

namespace engine {

namespace {

// Tells an explicit choice of false from no choice at all; without a choice, the environment
// decides on each viewWithFrame call.
bool g_useWindowsDecided = false;
bool g_useWindows = false;

// A variable that is set but empty counts as no display.
bool displayPresent()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Needs a current GL context, since it asks GL for the extension list.
bool hasGLExtension(const char* name)
{
    return hostkit::hasExtensionName(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

PFNGLDISCARDFRAMEBUFFEREXTPROC discardFunction()
{
    // Looked up once, on the first call; a null result is kept too, so the first call belongs
    // after the renderer exists.
    static PFNGLDISCARDFRAMEBUFFEREXTPROC function =
        reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(hostkit::glProcAddress("glDiscardFramebufferEXT"));
    return function;
}

} // namespace

const char* const EngEAGLView::kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const EngEAGLView::kEAGLColorFormatRGB565 = "EAGLColorFormat565";

void EngEAGLView::setUseWindows(bool useWindows)
{
    g_useWindowsDecided = true;
    g_useWindows = useWindows;
}

// Only the size of frame is used, with fractions cut off: a width of 640.9 asks for 640. Returns
// null when neither kind of surface can be made or the setup fails.
std::unique_ptr<EngEAGLView> EngEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat,
    GLenum depthFormat, bool preserveBackbuffer, bool multiSampling, unsigned int numberOfSamples)
{
    hostkit::GLSurfaceConfig config;
    config.width = static_cast<int>(frame.size.width);
    config.height = static_cast<int>(frame.size.height);
    const bool windows = g_useWindowsDecided ? g_useWindows : displayPresent();
    std::unique_ptr<hostkit::GLSurface> surface =
        windows ? hostkit::createWindowSurface(config) : hostkit::createHeadlessSurface(config);
    if (!surface) {
        return nullptr;
    }
    return viewWithSurface(std::move(surface), pixelFormat, depthFormat, preserveBackbuffer, multiSampling,
        numberOfSamples);
}

// Takes ownership of the surface, also when it fails: the caller gets null and does not get the
// surface back.
std::unique_ptr<EngEAGLView> EngEAGLView::viewWithSurface(std::unique_ptr<hostkit::GLSurface> surface,
    const std::string& pixelFormat, GLenum depthFormat, bool preserveBackbuffer, bool multiSampling,
    unsigned int numberOfSamples)
{
    if (!surface) {
        return nullptr;
    }
    std::unique_ptr<EngEAGLView> view(new EngEAGLView());
    view->_pixelFormat = pixelFormat;
    view->_depthFormat = depthFormat;
    view->_preserveBackbuffer = preserveBackbuffer;
    view->_multiSampling = multiSampling;
    view->_requestedSamples = numberOfSamples;
    if (!view->setupSurface(std::move(surface), nullptr)) {
        return nullptr;
    }
    return view;
}

// The caller keeps ownership, and the surface must outlive the view, because the destructor still
// calls it to detach the handlers. The back buffer and multisampling settings stay at their
// defaults.
std::unique_ptr<EngEAGLView> EngEAGLView::viewBorrowingSurface(hostkit::GLSurface* surface,
    const std::string& pixelFormat, GLenum depthFormat)
{
    if (surface == nullptr) {
        return nullptr;
    }
    std::unique_ptr<EngEAGLView> view(new EngEAGLView());
    view->_pixelFormat = pixelFormat;
    view->_depthFormat = depthFormat;
    if (!view->setupSurface(nullptr, surface)) {
        return nullptr;
    }
    return view;
}

// Exactly one of owned and borrowed is set. The renderer comes first, because the extension check,
// the sizes and the handlers all depend on its context.
bool EngEAGLView::setupSurface(std::unique_ptr<hostkit::GLSurface> owned, hostkit::GLSurface* borrowed)
{
    const GLenum format = convertPixelFormat(_pixelFormat);
    _renderer = owned
        ? EngES2Renderer::create(std::move(owned), _depthFormat, format, _multiSampling, _requestedSamples)
        : EngES2Renderer::createBorrowing(borrowed, _depthFormat, format, _multiSampling, _requestedSamples);
    if (!_renderer) {
        log("OpenGL ES 2.0 is required. (engine/platform/ios/EngEAGLView)");
        return false;
    }
    // The renderer's answer replaces the request, so the view reports the multisampling actually
    // in use.
    _multiSampling = _renderer->multiSampling();
    // Both are required: the extension must be listed and its entry point found before swapBuffers
    // may call it.
    _discardFramebufferSupported = hasGLExtension("GL_EXT_discard_framebuffer") && discardFunction() != nullptr;
    engCheckGLError("-[EngEAGLView setupSurfaceWithSharegroup:]", __LINE__);
    // The backing size is read after this resize; read earlier, it would not reflect the surface's
    // present size.
    _renderer->resizeFromLayer();
    _size = _renderer->backingSize();
    hostkit::GLSurface* surface = _renderer->context();
    surface->setTouchHandler(this);
    surface->setKeyboardHandler(this);
    // A borrowed surface gets no pump from here, so delivering its events is left to its owner.
    if (borrowed == nullptr) {
        // The view's window delivers its events before every frame.
        hostkit::RunLoop::main().setEventPump(this, [surface] { return surface->processEvents(); });
    }
    return true;
}

EngEAGLView::~EngEAGLView()
{
    // The pump goes first, as its callback holds a raw pointer to the surface that is about to go
    // away with the renderer.
    hostkit::RunLoop::main().clearEventPump(this);
    // The renderer is null when setup failed, and then no handlers were registered.
    if (_renderer) {
        hostkit::GLSurface* surface = _renderer->context();
        surface->setTouchHandler(nullptr);
        // The keyboard goes with the view; its delegates hear it hide.
        surface->setTextInputActive(false);
        surface->setKeyboardHandler(nullptr);
    }
}

// The surface size in points: 1280 pixels at a content scale of 2 give 640.
Size EngEAGLView::boundsSize() const
{
    const float scale = contentScaleFactor();
    const hostkit::GLSurface* surface = context();
    return Size(surface->width() / scale, surface->height() / scale);
}

float EngEAGLView::contentScaleFactor() const
{
    const float scale = context()->contentScale();
    // A scale of zero or less falls back to 1, which keeps the divisions in boundsSize valid.
    return scale > 0.0f ? scale : 1.0f;
}

// The points are truncated before scaling, so the result can be less than the surface width: 1281
// pixels at scale 2 are 640.5 points, cut to 640, which gives 1280.
int EngEAGLView::getWidth() const
{
    return static_cast<int>(std::trunc(boundsSize().width) * contentScaleFactor());
}

int EngEAGLView::getHeight() const
{
    return static_cast<int>(std::trunc(boundsSize().height) * contentScaleFactor());
}

hostkit::GLSurface* EngEAGLView::context() const
{
    return _renderer->context();
}

void EngEAGLView::swapBuffers()
{
    // Depth is not needed once the frame is drawn, so the driver is told it need not keep it. This
    // must come before the present, and a depth format of 0 means there is no depth to discard.
    if (_discardFramebufferSupported && _depthFormat != 0) {
        // The window's own frame buffer names its attachments differently.
        const bool windowBuffer = _renderer->defaultFrameBuffer() == 0;
        const GLenum attachments[] = {
            windowBuffer ? static_cast<GLenum>(GL_DEPTH_EXT) : static_cast<GLenum>(GL_DEPTH_ATTACHMENT)};
        discardFunction()(GL_FRAMEBUFFER, 1, attachments);
    }
    _renderer->presentRenderbuffer();
}

// Takes up a new surface size and redraws at once, so the scene is drawn after the renderer and
// _size agree with the surface.
void EngEAGLView::layoutSubviews()
{
    _renderer->resizeFromLayer();
    _size = _renderer->backingSize();
    Director::getInstance()->drawScene();
}

bool EngEAGLView::becomeFirstResponder()
{
    context()->setTextInputActive(true);
    return true;
}

bool EngEAGLView::resignFirstResponder()
{
    context()->setTextInputActive(false);
    return true;
}

bool EngEAGLView::isFirstResponder() const
{
    return context()->isTextInputActive();
}

// Goes from points to backing pixels: with bounds 640 wide and a backing 1280 wide, x 100 becomes
// 200. The y axis keeps its direction.
Vec2 EngEAGLView::convertPointFromViewToSurface(const Vec2& point) const
{
    const Size bounds = boundsSize();
    return Vec2(point.x / bounds.width * _size.width, point.y / bounds.height * _size.height);
}

Rect EngEAGLView::convertRectFromViewToSurface(const Rect& rect) const
{
    const Size bounds = boundsSize();
    const float sx = _size.width / bounds.width;
    const float sy = _size.height / bounds.height;
    return Rect(rect.origin.x * sx, rect.origin.y * sy, rect.size.width * sx, rect.size.height * sy);
}

GLenum EngEAGLView::convertPixelFormat(const std::string& pixelFormat)
{
    // Any string other than the RGB565 name, including an unknown one, selects RGBA8.
    return pixelFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

void EngEAGLView::touchesBegan(const std::vector<hostkit::PlatformTouch>& touches)
{
    forwardTouches(TouchPhase::BEGAN, touches);
}

void EngEAGLView::touchesMoved(const std::vector<hostkit::PlatformTouch>& touches)
{
    forwardTouches(TouchPhase::MOVED, touches);
}

void EngEAGLView::touchesEnded(const std::vector<hostkit::PlatformTouch>& touches)
{
    forwardTouches(TouchPhase::ENDED, touches);
}

void EngEAGLView::touchesCancelled(const std::vector<hostkit::PlatformTouch>& touches)
{
    forwardTouches(TouchPhase::CANCELLED, touches);
}

// Copies the touches into the parallel arrays the GL view takes. Touches beyond
// kMaxTouchesPerEvent are dropped, and without a GL view the whole event is.
void EngEAGLView::forwardTouches(TouchPhase phase, const std::vector<hostkit::PlatformTouch>& touches) const
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        return;
    }
    intptr_t ids[kMaxTouchesPerEvent] = {};
    float xs[kMaxTouchesPerEvent] = {};
    float ys[kMaxTouchesPerEvent] = {};
    // Host touches are already in drawable pixels, origin top-left.
    const int count = static_cast<int>(std::min<size_t>(touches.size(), kMaxTouchesPerEvent));
    for (int i = 0; i < count; ++i) {
        ids[i] = touches[static_cast<size_t>(i)].id;
        xs[i] = touches[static_cast<size_t>(i)].x;
        ys[i] = touches[static_cast<size_t>(i)].y;
    }
    switch (phase) {
    case TouchPhase::BEGAN:
        view->handleTouchesBegin(count, ids, xs, ys);
        break;
    case TouchPhase::MOVED:
        view->handleTouchesMove(count, ids, xs, ys);
        break;
    case TouchPhase::ENDED:
        view->handleTouchesEnd(count, ids, xs, ys);
        break;
    case TouchPhase::CANCELLED:
        view->handleTouchesCancel(count, ids, xs, ys);
        break;
    }
}

void EngEAGLView::insertText(const char* text, size_t length)
{
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text, length);
}

void EngEAGLView::deleteBackward()
{
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

// The shown flag changes only on the DID notices and after the dispatch, so a delegate called
// during one still meets the earlier state.
void EngEAGLView::keyboardNotification(Notification notification, const Frames& frames)
{
    KeyboardNotificationInfo info = convertKeyboardFrames(frames);
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    switch (notification) {
    case Notification::WILL_SHOW:
        dispatcher->dispatchKeyboardWillShow(info);
        break;
    case Notification::DID_SHOW:
        dispatcher->dispatchKeyboardDidShow(info);
        _keyboardShown = true;
        break;
    case Notification::WILL_HIDE:
        dispatcher->dispatchKeyboardWillHide(info);
        break;
    case Notification::DID_HIDE:
        dispatcher->dispatchKeyboardDidHide(info);
        _keyboardShown = false;
        break;
    }
}

KeyboardNotificationInfo EngEAGLView::convertKeyboardFrames(const Frames& frames) const
{
    KeyboardNotificationInfo info;
    info.begin = keyboardFrameInDesign(frames.begin, true);
    info.end = keyboardFrameInDesign(frames.end, false);
    info.duration = frames.duration;
    return info;
}

Rect EngEAGLView::keyboardFrameInDesign(const WindowRect& frame, bool isBegin) const
{
    const GLView* view = Director::getInstance()->getOpenGLView();
    // The comparison is negated so that a NaN size also yields the zero rectangle. The missing
    // view matters too, as a keyboard can hide while no GL view is set.
    if (view == nullptr || !(frame.width > 0.0f && frame.height > 0.0f)) {
        return Rect::ZERO;
    }
    // The window is always upright: y turns to count from the bottom, then points
    // become pixels.
    const float scale = contentScaleFactor();
    // With bounds 400 points high and scale 2, a frame at y 300 and height 100 gives y 0 and
    // height 200; one at y 400, just off the window, gives y -200.
    Rect pixels(frame.x * scale, (boundsSize().height - frame.y - frame.height) * scale, frame.width * scale,
        frame.height * scale);
    // A viewport that starts below the frame's edge: the keyboard reaches down to it.
    const float below = view->getViewPortRect().origin.y;
    if (below < 0.0f) {
        // Only the begin frame's origin shifts: with below at -40, y -200 becomes -240, while an
        // end frame keeps its y.
        if (isBegin) {
            pixels.origin.y += below;
        }
        // Subtracting a negative value enlarges the height: 200 with below at -40 becomes 240.
        pixels.size.height -= below;
    }
    // Dividing by the view's scale turns pixels into design units: 240 pixels at a scale of 2 are
    // 120.
    const float scaleX = view->getScaleX();
    const float scaleY = view->getScaleY();
    return Rect(pixels.origin.x / scaleX, pixels.origin.y / scaleY, pixels.size.width / scaleX,
        pixels.size.height / scaleY);
}

void EngEAGLView::backKey(bool pressed)
{
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    if (events == nullptr) {
        return;
    }
    // Press and release send the same key code and differ only in the flag. The event lives on the
    // stack, so a listener must not keep its pointer after the dispatch.
    EventKeyboard event(EventKeyboard::KeyCode::KEY_BACK, pressed);
    events->dispatchEvent(&event);
}

} // namespace engine
