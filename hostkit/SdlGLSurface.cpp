/*
 * Opens a window through the functions of SdlLibrary, gives it an OpenGL ES 2 context and connects
 * both to the GLSurface interface. create hands out a surface only if all of init succeeded;
 * otherwise the destructor releases whatever had been made. Events go to the SdlInput member,
 * which relies on the sizes that init passes to it.
 */
#include "hostkit/SdlGLSurface.h"

#include <cstdlib>

#include "hostkit/HostLog.h"
#include "hostkit/SdlLibrary.h"

namespace hostkit {

std::unique_ptr<SdlGLSurface> SdlGLSurface::create(const GLSurfaceConfig& config)
{
    std::unique_ptr<SdlGLSurface> surface(new SdlGLSurface());
    if (!surface->init(config)) {
        return nullptr;
    }
    return surface;
}

bool SdlGLSurface::init(const GLSurfaceConfig& config)
{
    _sdl = SdlLibrary::get();
    if (_sdl == nullptr) {
        hostkit::log("hostkit: no SDL2, no window");
        return false;
    }
    const SdlLibrary& sdl = *_sdl;
    // Mesa's GLES2 under X11 needs EGL rather than GLX.
    setenv("SDL_VIDEO_X11_FORCE_EGL", "1", 0);
    // The variable above must be set before the video starts; its last argument, 0, keeps a value
    // already present in the environment.
    if (sdl.initSubSystem(SDL_INIT_VIDEO) != 0) {
        hostkit::log("hostkit: SDL video failed: %s", sdl.getError());
        return false;
    }
    _videoStarted = true;
    // SDL starts text input with the video; the keyboard opens only when a text
    // field asks for it.
    sdl.stopTextInput();
    // SDL applies these attributes when it creates a window and its context, so they must be set
    // before createWindow.
    sdl.glSetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl.glSetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    sdl.glSetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl.glSetAttribute(SDL_GL_RED_SIZE, 8);
    sdl.glSetAttribute(SDL_GL_GREEN_SIZE, 8);
    sdl.glSetAttribute(SDL_GL_BLUE_SIZE, 8);
    sdl.glSetAttribute(SDL_GL_ALPHA_SIZE, 8);
    sdl.glSetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl.glSetAttribute(SDL_GL_STENCIL_SIZE, 8);
    sdl.glSetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    _window = sdl.createWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
        config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (_window == nullptr) {
        hostkit::log("hostkit: cannot open a window: %s", sdl.getError());
        return false;
    }
    _context = sdl.glCreateContext(_window);
    if (_context == nullptr) {
        hostkit::log("hostkit: cannot create an OpenGL ES 2 context: %s", sdl.getError());
        return false;
    }
    // The display link paces the frames; a blocking swap would halve the rate of a
    // link that fires just after a refresh.
    sdl.glSetSwapInterval(0);
    // Once is enough, as the window is opened without the resizable flag.
    updateInputSizes();
    if (!makeCurrent()) {
        return false;
    }
    _compilerWarmUp = std::make_unique<CompilerWarmUp>();
    return true;
}

// Releases things in the reverse order of init. _sdl is null if the library did not load, but then
// there is no context, window or started video, so it is not used.
SdlGLSurface::~SdlGLSurface()
{
    _compilerWarmUp.reset();
    if (_context != nullptr) {
        _sdl->glDeleteContext(_context);
    }
    if (_window != nullptr) {
        _sdl->destroyWindow(_window);
    }
    if (_videoStarted) {
        _sdl->quitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlGLSurface::makeCurrent()
{
    if (_sdl->glMakeCurrent(_window, _context) != 0) {
        hostkit::log("hostkit: cannot make the window's context current: %s", _sdl->getError());
        return false;
    }
    becameCurrent();
    return true;
}

void SdlGLSurface::doPresent()
{
    _sdl->glSwapWindow(_window);
}

// Measured in drawable pixels, which can differ from the window points that getWindowSize gives.
int SdlGLSurface::width() const
{
    int w = 0;
    int h = 0;
    _sdl->glGetDrawableSize(_window, &w, &h);
    return w;
}

int SdlGLSurface::height() const
{
    int w = 0;
    int h = 0;
    _sdl->glGetDrawableSize(_window, &w, &h);
    return h;
}

// Pixels per window point: 800 points with a drawable of 1600 pixels give 2. A width of zero gives
// 1 instead of a division by zero.
float SdlGLSurface::contentScale() const
{
    int points = 0;
    int unused = 0;
    _sdl->getWindowSize(_window, &points, &unused);
    return points > 0 ? static_cast<float>(width()) / points : 1.0f;
}

void SdlGLSurface::updateInputSizes()
{
    int w = 0;
    int h = 0;
    _sdl->getWindowSize(_window, &w, &h);
    _input.setSizes(w, h, width(), height());
}

bool SdlGLSurface::processEvents()
{
    return _input.handlePendingEvents();
}

std::unique_ptr<GLSurface> createWindowSurface(const GLSurfaceConfig& config)
{
    return SdlGLSurface::create(config);
}

} // namespace hostkit
