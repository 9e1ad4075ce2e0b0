#include "hostkit/HeadlessGLSurface.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

bool hasExtension(const char* list, const char* name)
{
    if (list == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == '\0' || p[length] == ' ';
        if (startOk && endOk) {
            return true;
        }
    }
    return false;
}

EGLDisplay openDisplay()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY) {
                return display;
            }
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

std::unique_ptr<HeadlessGLSurface> HeadlessGLSurface::create(const GLSurfaceConfig& config)
{
    std::unique_ptr<HeadlessGLSurface> surface(new HeadlessGLSurface());
    if (!surface->init(config)) {
        return nullptr;
    }
    return surface;
}

bool HeadlessGLSurface::init(const GLSurfaceConfig& config)
{
    _width = config.width;
    _height = config.height;
    if (_width <= 0 || _height <= 0) {
        hostkit::log("hostkit: refused headless surface of %dx%d pixels", _width, _height);
        return false;
    }
    _display = openDisplay();
    if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, nullptr, nullptr)) {
        hostkit::log("hostkit: no EGL display (error 0x%x)", eglGetError());
        _display = EGL_NO_DISPLAY;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        hostkit::log("hostkit: EGL cannot bind OpenGL ES (error 0x%x)", eglGetError());
        return false;
    }
    const bool surfaceless = hasExtension(eglQueryString(_display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint configAttributes[] = {
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_ES2_BIT,
        EGL_SURFACE_TYPE,
        surfaceless ? 0 : EGL_PBUFFER_BIT,
        EGL_NONE,
    };
    EGLConfig eglConfig = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(_display, configAttributes, &eglConfig, 1, &found) || found < 1) {
        hostkit::log("hostkit: no EGL config for OpenGL ES 2 (error 0x%x)", eglGetError());
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = eglCreateContext(_display, eglConfig, EGL_NO_CONTEXT, contextAttributes);
    if (_context == EGL_NO_CONTEXT) {
        hostkit::log("hostkit: cannot create an OpenGL ES 2 context (error 0x%x)", eglGetError());
        return false;
    }
    if (!surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        _pbuffer = eglCreatePbufferSurface(_display, eglConfig, pbufferAttributes);
        if (_pbuffer == EGL_NO_SURFACE) {
            hostkit::log("hostkit: cannot create a pbuffer (error 0x%x)", eglGetError());
            return false;
        }
    }
    if (!makeCurrent()) {
        return false;
    }
    return createFramebuffer();
}

bool HeadlessGLSurface::createFramebuffer()
{
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);

    glGenRenderbuffers(1, &_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);

    glGenRenderbuffers(1, &_depthStencilBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencilBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        hostkit::log("hostkit: headless frame buffer incomplete (status 0x%x)", status);
        return false;
    }
    glViewport(0, 0, _width, _height);
    return true;
}

HeadlessGLSurface::~HeadlessGLSurface()
{
    if (_display == EGL_NO_DISPLAY) {
        return;
    }
    if (_context != EGL_NO_CONTEXT && makeCurrent()) {
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteRenderbuffers(1, &_colorBuffer);
        glDeleteRenderbuffers(1, &_depthStencilBuffer);
    }
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_pbuffer != EGL_NO_SURFACE) {
        eglDestroySurface(_display, _pbuffer);
    }
    if (_context != EGL_NO_CONTEXT) {
        eglDestroyContext(_display, _context);
    }
    // No eglTerminate: EGL hands every surface of the process the same display, and
    // terminating it would pull it from under the others.
    eglReleaseThread();
}

bool HeadlessGLSurface::makeCurrent()
{
    if (!eglMakeCurrent(_display, _pbuffer, _pbuffer, _context)) {
        hostkit::log("hostkit: cannot make the headless context current (error 0x%x)", eglGetError());
        return false;
    }
    return true;
}

void HeadlessGLSurface::doPresent()
{
    glFinish();
}

void endHeadlessGL()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                // Takes no new reference: only marks the library as never unloaded.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
    eglMakeCurrent(openDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(openDisplay());
    eglReleaseThread();
}

std::unique_ptr<GLSurface> createHeadlessSurface(const GLSurfaceConfig& config)
{
    return HeadlessGLSurface::create(config);
}

} // namespace hostkit
