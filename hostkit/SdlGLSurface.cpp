#include "hostkit/SdlGLSurface.h"

#include <cstdlib>

#include "hostkit/HostLog.h"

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
    // Mesa's GLES2 under X11 needs EGL rather than GLX.
    setenv("SDL_VIDEO_X11_FORCE_EGL", "1", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        hostkit::log("hostkit: SDL video failed: %s", SDL_GetError());
        return false;
    }
    _videoStarted = true;
    // SDL starts text input with the video; the keyboard opens only when a text
    // field asks for it.
    SDL_StopTextInput();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
        config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (_window == nullptr) {
        hostkit::log("hostkit: cannot open a window: %s", SDL_GetError());
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (_context == nullptr) {
        hostkit::log("hostkit: cannot create an OpenGL ES 2 context: %s", SDL_GetError());
        return false;
    }
    // The display link paces the frames; a blocking swap would halve the rate of a
    // link that fires just after a refresh.
    SDL_GL_SetSwapInterval(0);
    updateInputSizes();
    return makeCurrent();
}

SdlGLSurface::~SdlGLSurface()
{
    if (_context != nullptr) {
        SDL_GL_DeleteContext(_context);
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
    }
    if (_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlGLSurface::makeCurrent()
{
    if (SDL_GL_MakeCurrent(_window, _context) != 0) {
        hostkit::log("hostkit: cannot make the window's context current: %s", SDL_GetError());
        return false;
    }
    becameCurrent();
    return true;
}

void SdlGLSurface::doPresent()
{
    SDL_GL_SwapWindow(_window);
}

int SdlGLSurface::width() const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int SdlGLSurface::height() const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

float SdlGLSurface::contentScale() const
{
    int points = 0;
    int unused = 0;
    SDL_GetWindowSize(_window, &points, &unused);
    return points > 0 ? static_cast<float>(width()) / points : 1.0f;
}

void SdlGLSurface::updateInputSizes()
{
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_window, &w, &h);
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
