#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "engine/core/Size.h"

namespace hostkit {
class GLSurface;
}

namespace engine {

// Owns the GL context and the buffers behind the view's surface: the frame buffer that
// is presented with its RGBA8 colour buffer and 24-bit depth with 8-bit stencil. The
// host surface allocates that storage; multisampling is not available here.
class EngES2Renderer {
public:
    // Null when the context cannot be made current. The surface is owned.
    static std::unique_ptr<EngES2Renderer> create(std::unique_ptr<hostkit::GLSurface> surface, GLenum depthFormat,
        GLenum pixelFormat, bool multiSampling, unsigned int requestedSamples);
    // The same over a surface that someone else keeps (tests share one context).
    static std::unique_ptr<EngES2Renderer> createBorrowing(hostkit::GLSurface* surface, GLenum depthFormat,
        GLenum pixelFormat, bool multiSampling, unsigned int requestedSamples);
    ~EngES2Renderer();

    EngES2Renderer(const EngES2Renderer&) = delete;
    EngES2Renderer& operator=(const EngES2Renderer&) = delete;

    // Takes the drawable's current size; true when the frame buffer is complete.
    bool resizeFromLayer();
    // Shows the colour buffer.
    void presentRenderbuffer();

    Size backingSize() const { return Size(static_cast<float>(_backingWidth), static_cast<float>(_backingHeight)); }
    // The context and its drawable.
    hostkit::GLSurface* context() const { return _surface; }
    GLuint defaultFrameBuffer() const { return _defaultFramebuffer; }
    GLuint colorRenderBuffer() const { return _colorRenderbuffer; }
    GLuint msaaFrameBuffer() const { return _msaaFramebuffer; }
    GLuint msaaColorBuffer() const { return _msaaColorbuffer; }
    GLenum depthFormat() const { return _depthFormat; }
    bool multiSampling() const { return _multiSampling; }
    unsigned int samplesToUse() const { return _samplesToUse; }
    std::string description() const;

private:
    EngES2Renderer() = default;
    bool init(hostkit::GLSurface* surface, GLenum depthFormat, GLenum pixelFormat, bool multiSampling,
        unsigned int requestedSamples);

    std::unique_ptr<hostkit::GLSurface> _ownedSurface;
    hostkit::GLSurface* _surface = nullptr;
    GLenum _pixelFormat = 0;
    GLenum _depthFormat = 0;
    bool _multiSampling = false;
    unsigned int _samplesToUse = 0;
    GLuint _defaultFramebuffer = 0;
    GLuint _colorRenderbuffer = 0;
    GLuint _msaaFramebuffer = 0;
    GLuint _msaaColorbuffer = 0;
    int _backingWidth = 0;
    int _backingHeight = 0;
};

// Prints a pending GL error as "OpenGL error 0x%04X in %s %d".
void engCheckGLError(const char* where, int line);

} // namespace engine
