#pragma once

#include <EGL/egl.h>

#include "hostkit/GLSurface.h"

namespace hostkit {

// Off-screen GLES2 context: EGL without a window system (Mesa's surfaceless
// platform, or a pbuffer where that is missing) drawing into a frame buffer object.
class HeadlessGLSurface : public GLSurface {
public:
    static std::unique_ptr<HeadlessGLSurface> create(const GLSurfaceConfig& config);
    ~HeadlessGLSurface() override;

    bool makeCurrent() override;

    unsigned int framebuffer() const override { return _framebuffer; }
    int width() const override { return _width; }
    int height() const override { return _height; }
    bool isHeadless() const override { return true; }

protected:
    void doPresent() override;

private:
    HeadlessGLSurface() = default;
    bool init(const GLSurfaceConfig& config);
    bool createFramebuffer();

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    EGLSurface _pbuffer = EGL_NO_SURFACE;
    unsigned int _framebuffer = 0;
    unsigned int _colorBuffer = 0;
    unsigned int _depthStencilBuffer = 0;
    int _width = 0;
    int _height = 0;
};

} // namespace hostkit
