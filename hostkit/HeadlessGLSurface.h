#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <deque>
#include <memory>

#include "hostkit/CompilerWarmUp.h"
#include "hostkit/GLSurface.h"

namespace hostkit {

// Off-screen GLES2 context: EGL without a window system (Mesa's surfaceless
// platform, or a pbuffer where that is missing) drawing into a frame buffer object.
// Laid out for llvmpipe's fast 2D path: BGRA colour where the driver has it (read
// back as RGBA all the same), no depth or stencil until something needs them, and up
// to two frames in flight instead of a glFinish per frame.
class HeadlessGLSurface : public GLSurface {
public:
    static std::unique_ptr<HeadlessGLSurface> create(const GLSurfaceConfig& config);
    ~HeadlessGLSurface() override;

    bool makeCurrent() override;

    unsigned int framebuffer() const override { return _framebuffer; }
    bool requireDepthStencil() override;
    // Whether the colour buffer is BGRA (else RGBA8).
    bool hasBGRAColor() const { return _colorTexture != 0; }
    bool hasDepthStencil() const { return _depthStencilBuffer != 0; }
    int width() const override { return _width; }
    int height() const override { return _height; }
    bool isHeadless() const override { return true; }
    // Unseen frames fill no pixels: filling them is nearly all a software rasteriser's
    // work, and nothing reads them.
    void setFramesSeen(bool seen) override;

protected:
    void doPresent() override;

private:
    HeadlessGLSurface() = default;
    bool init(const GLSurfaceConfig& config);
    bool createFramebuffer();
    void attachColor(bool bgra);
    void clearDepthStencil();
    // Waits for older frames so that at most kMaxFramesInFlight stay queued.
    void throttleFrames();
    void dropFences();

    static constexpr size_t kMaxFramesInFlight = 2;

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    EGLSurface _pbuffer = EGL_NO_SURFACE;
    unsigned int _framebuffer = 0;
    unsigned int _colorBuffer = 0;
    unsigned int _colorTexture = 0;
    unsigned int _depthStencilBuffer = 0;
    bool _framesSeen = true;
    // The driver refused it once: not asked again (nor logged) every frame.
    bool _depthStencilRefused = false;
    // Fences of the frames handed to the driver and not yet known to be done, oldest
    // first; the entry points are null when the display has no fence syncs.
    std::deque<EGLSyncKHR> _framesInFlight;
    PFNEGLCREATESYNCKHRPROC _createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC _clientWaitSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC _destroySync = nullptr;
    int _width = 0;
    int _height = 0;
    // Started once the context is current; ends before it.
    std::unique_ptr<CompilerWarmUp> _compilerWarmUp;
};

} // namespace hostkit
