#pragma once

#include <SDL2/SDL.h>

#include "hostkit/GLSurface.h"

namespace hostkit {

// An SDL2 window with an OpenGL ES 2 context.
class SdlGLSurface : public GLSurface {
public:
    static std::unique_ptr<SdlGLSurface> create(const GLSurfaceConfig& config);
    ~SdlGLSurface() override;

    bool makeCurrent() override;
    void present() override;
    unsigned int framebuffer() const override { return 0; }
    int width() const override;
    int height() const override;
    bool isHeadless() const override { return false; }
    bool processEvents() override;

    SDL_Window* window() const { return _window; }

private:
    SdlGLSurface() = default;
    bool init(const GLSurfaceConfig& config);

    bool _videoStarted = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
};

} // namespace hostkit
