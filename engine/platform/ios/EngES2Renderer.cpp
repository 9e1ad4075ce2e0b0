/*
 * Ties a renderer to a host GL surface and tracks the surface's frame buffer and size. Both
 * factories end in init, which makes the context current before the first GL call. After that,
 * resizeFromLayer reads the drawable's size and presentRenderbuffer passes the finished frame to
 * the surface. The backing size stays 0 x 0 until resizeFromLayer has run.
 */
#include "engine/platform/ios/EngES2Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "hostkit/GLSurface.h"

namespace engine {

void engCheckGLError(const char* where, int line)
{
    // Reading the error also clears it, and it may stem from an earlier GL call than the one just
    // before this check.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %d", error, where, line);
    }
}

std::unique_ptr<EngES2Renderer> EngES2Renderer::create(std::unique_ptr<hostkit::GLSurface> surface, GLenum depthFormat,
    GLenum pixelFormat, bool multiSampling, unsigned int requestedSamples)
{
    if (!surface) {
        return nullptr;
    }
    std::unique_ptr<EngES2Renderer> renderer(new EngES2Renderer());
    hostkit::GLSurface* raw = surface.get();
    // Ownership moves before init, so a failed init destroys the surface along with the renderer.
    // The raw pointer stays valid, since the move changes only the owner.
    renderer->_ownedSurface = std::move(surface);
    if (!renderer->init(raw, depthFormat, pixelFormat, multiSampling, requestedSamples)) {
        return nullptr;
    }
    return renderer;
}

std::unique_ptr<EngES2Renderer> EngES2Renderer::createBorrowing(hostkit::GLSurface* surface, GLenum depthFormat,
    GLenum pixelFormat, bool multiSampling, unsigned int requestedSamples)
{
    if (surface == nullptr) {
        return nullptr;
    }
    std::unique_ptr<EngES2Renderer> renderer(new EngES2Renderer());
    if (!renderer->init(surface, depthFormat, pixelFormat, multiSampling, requestedSamples)) {
        return nullptr;
    }
    return renderer;
}

bool EngES2Renderer::init(hostkit::GLSurface* surface, GLenum depthFormat, GLenum pixelFormat, bool multiSampling,
    unsigned int requestedSamples)
{
    // Has to come first: the GL calls below act on whichever context is current.
    if (!surface->makeCurrent()) {
        return false;
    }
    _surface = surface;
    _depthFormat = depthFormat;
    _pixelFormat = pixelFormat;
    // The colour and depth storage is the drawable's, allocated by the host surface.
    _defaultFramebuffer = surface->framebuffer();
    if (multiSampling) {
        log("EngES2Renderer: multisampling (%u samples) is not available; drawing without it", requestedSamples);
    }
    // Stored as off whatever was requested, so the getters report how frames are really drawn.
    _multiSampling = false;
    _samplesToUse = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    engCheckGLError(
        "-[EngES2Renderer initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:withNumberOfSamples:]",
        __LINE__);
    return true;
}

EngES2Renderer::~EngES2Renderer()
{
    // The frame buffer and its storage belong to the host surface, which goes with
    // _ownedSurface (or stays with whoever lent it).
}

bool EngES2Renderer::resizeFromLayer()
{
    _backingWidth = _surface->width();
    _backingHeight = _surface->height();
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    engCheckGLError("-[EngES2Renderer resizeFromLayer:]", __LINE__);
    // The check looks at the bound frame buffer, hence the bind above. The new size is kept even
    // when this returns false.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void EngES2Renderer::presentRenderbuffer()
{
    _surface->present();
}

std::string EngES2Renderer::description() const
{
    return formatString("<EngES2Renderer = %08lX | size = %ix%i>",
        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)), _backingWidth, _backingHeight);
}

} // namespace engine
