/*
 * Sets up an OpenGL ES 2 context through EGL without a window and draws into a framebuffer object
 * of its own. init takes the steps in the order they depend on each other (display, config,
 * context, optional pbuffer, framebuffer), and when one fails the destructor releases what the
 * earlier ones made. Each present queues a fence and waits only when too many frames are pending.
 * Surfaces in the process share one EGL display, which no surface terminates; endHeadlessGL does
 * that once at the end.
 */
#include "hostkit/HeadlessGLSurface.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <dlfcn.h>
#include <link.h>

#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

// Prefers Mesa's surfaceless platform and falls back to the default display. A null client
// extension list, which EGL implementations without client extensions give, also leads to the
// fallback. Repeated calls yield the same display, which endHeadlessGL relies on to reach the one
// the surfaces used.
EGLDisplay openDisplay()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtensionName(clientExtensions, "EGL_MESA_platform_surfaceless")) {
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
    // Dropping the half-built surface runs its destructor, which copes with any step init stopped
    // at.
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
        // Makes the destructor return at once, as there is no initialised display to clean up on.
        _display = EGL_NO_DISPLAY;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        hostkit::log("hostkit: EGL cannot bind OpenGL ES (error 0x%x)", eglGetError());
        return false;
    }
    const bool surfaceless = hasExtensionName(eglQueryString(_display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // The surface type is spelled out even when it is 0, because EGL otherwise defaults to
    // EGL_WINDOW_BIT and could reject configs that have no window support.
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
        // One pixel is enough: the pbuffer only lets the context become current, while drawing
        // goes to the framebuffer object.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        _pbuffer = eglCreatePbufferSurface(_display, eglConfig, pbufferAttributes);
        if (_pbuffer == EGL_NO_SURFACE) {
            hostkit::log("hostkit: cannot create a pbuffer (error 0x%x)", eglGetError());
            return false;
        }
    }
    // The extension is checked first because eglGetProcAddress may return a non-null pointer for a
    // function the display does not support.
    if (hasExtensionName(eglQueryString(_display, EGL_EXTENSIONS), "EGL_KHR_fence_sync")) {
        _createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        _clientWaitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        _destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    }
    // The framebuffer calls below need a current context.
    if (!makeCurrent()) {
        return false;
    }
    _compilerWarmUp = std::make_unique<CompilerWarmUp>();
    return createFramebuffer();
}

// Leaves _framebuffer bound with a colour attachment only; depth and stencil wait for
// requireDepthStencil.
bool HeadlessGLSurface::createFramebuffer()
{
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    attachColor(hasExtensionName(extensions, "GL_EXT_texture_format_BGRA8888"));
    // A driver may list the BGRA extension and still refuse to render into such a texture. The
    // second attachColor call replaces it with an RGBA8 renderbuffer, and the check is then made
    // again.
    if (_colorTexture != 0 && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        attachColor(false);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        hostkit::log("hostkit: headless frame buffer incomplete (status 0x%x)", status);
        return false;
    }
    // GL takes its initial viewport from the surface first made current, which here is missing or
    // a single pixel, so the real size has to be set.
    glViewport(0, 0, _width, _height);
    return true;
}

// Replaces the colour attachment of the bound framebuffer. Exactly one of _colorTexture and
// _colorBuffer is in use afterwards, and hasBGRAColor reads the choice from that. Deleting name 0
// is ignored by GL, so the first call needs no special case.
void HeadlessGLSurface::attachColor(bool bgra)
{
    glDeleteTextures(1, &_colorTexture);
    glDeleteRenderbuffers(1, &_colorBuffer);
    _colorTexture = 0;
    _colorBuffer = 0;
    if (bgra) {
        // llvmpipe's linear rasteriser draws only into BGRA; a BGRA renderbuffer is not
        // renderable in GLES 2, a BGRA texture is.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &_colorTexture);
        glBindTexture(GL_TEXTURE_2D, _colorTexture);
        // The default minifying filter expects mipmaps, and this texture has a single level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, _width, _height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTexture, 0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        return;
    }
    glGenRenderbuffers(1, &_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
}

bool HeadlessGLSurface::requireDepthStencil()
{
    // Either outcome is remembered, so repeated calls cost no GL work.
    if (_depthStencilBuffer != 0 || _depthStencilRefused) {
        return _depthStencilBuffer != 0;
    }
    // This can be called in the middle of drawing, so both bindings are put back at the end.
    GLint previousFramebuffer = 0;
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glGenRenderbuffers(1, &_depthStencilBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencilBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, _width, _height);
    // GLES 2 has no combined attachment point, so the one packed buffer is attached twice.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        clearDepthStencil();
    } else {
        hostkit::log("hostkit: headless depth and stencil buffer refused (status 0x%x)", status);
        // Goes back to colour alone, so that the framebuffer is complete again and 2D drawing can
        // go on.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &_depthStencilBuffer);
        _depthStencilBuffer = 0;
        _depthStencilRefused = true;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    return _depthStencilBuffer != 0;
}

void HeadlessGLSurface::clearDepthStencil()
{
    // A new buffer's contents are undefined; the clear must reach all of it whatever
    // the drawing state is.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The state changed below is saved first and restored after the clear, so the caller's drawing
    // does not notice it.
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = 0;
    GLfloat depthClear = 1.0f;
    GLint stencilClear = 0;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClear);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClear);
    // The scissor test and the write masks all limit glClear. While frames are unseen,
    // setFramesSeen keeps an empty scissor box that would stop this clear altogether.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearStencil(stencilClear);
    glClearDepthf(depthClear);
    glStencilMask(static_cast<GLuint>(stencilMask));
    glDepthMask(depthMask);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
}

HeadlessGLSurface::~HeadlessGLSurface()
{
    if (_display == EGL_NO_DISPLAY) {
        return;
    }
    // Reset by hand because members are destroyed only after this body, when the context would
    // already be gone.
    _compilerWarmUp.reset();
    // GL objects can be deleted only with their context current. The base destructor then clears
    // the current-surface entry that makeCurrent sets here.
    if (_context != EGL_NO_CONTEXT && makeCurrent()) {
        glFinish();
        dropFences();
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteRenderbuffers(1, &_colorBuffer);
        glDeleteTextures(1, &_colorTexture);
        glDeleteRenderbuffers(1, &_depthStencilBuffer);
    }
    // A context that is still current is only marked for destruction, so it is released first.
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
    // Without a pbuffer this passes EGL_NO_SURFACE for both drawing and reading, which
    // EGL_KHR_surfaceless_context allows.
    if (!eglMakeCurrent(_display, _pbuffer, _pbuffer, _context)) {
        hostkit::log("hostkit: cannot make the headless context current (error 0x%x)", eglGetError());
        return false;
    }
    becameCurrent();
    return true;
}

void HeadlessGLSurface::setFramesSeen(bool seen)
{
    // Without this check a repeated call could switch off or replace a scissor box the scene has
    // set in the meantime.
    if (seen == _framesSeen) {
        return;
    }
    _framesSeen = seen;
    // An empty scissor box culls every fragment, clears included; the scene's own
    // scissor boxes nest inside it and put it back when they end.
    if (seen) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 0, 0);
    }
}

void HeadlessGLSurface::doPresent()
{
    // Without fences there is no way to wait for one particular frame, so each frame is finished
    // before returning.
    if (_createSync == nullptr || _clientWaitSync == nullptr || _destroySync == nullptr) {
        glFinish();
        return;
    }
    // The fence has to come before the flush so that it is submitted with the frame.
    // throttleFrames waits without asking for a flush, and a fence left unsubmitted might never
    // signal.
    const EGLSyncKHR fence = _createSync(_display, EGL_SYNC_FENCE_KHR, nullptr);
    // Hands the frame to the rasteriser's threads while the next one is built.
    glFlush();
    if (fence == EGL_NO_SYNC_KHR) {
        // With no fence to track this frame, everything is finished instead; the older fences have
        // then passed and can go.
        glFinish();
        dropFences();
        return;
    }
    _framesInFlight.push_back(fence);
    throttleFrames();
}

void HeadlessGLSurface::throttleFrames()
{
    // On the third present in a row the queue holds 3 fences, so the first frame is waited for and
    // the second and third stay queued.
    while (_framesInFlight.size() > kMaxFramesInFlight) {
        const EGLSyncKHR oldest = _framesInFlight.front();
        _framesInFlight.pop_front();
        // The timeout is endless, so EGL_FALSE means an error; glFinish then keeps the limit on
        // queued frames by waiting for all of them.
        if (_clientWaitSync(_display, oldest, 0, EGL_FOREVER_KHR) == EGL_FALSE) {
            glFinish();
        }
        _destroySync(_display, oldest);
    }
}

// Destroys the fences without waiting on them; both callers run glFinish first.
void HeadlessGLSurface::dropFences()
{
    for (const EGLSyncKHR fence : _framesInFlight) {
        _destroySync(_display, fence);
    }
    _framesInFlight.clear();
}

void endHeadlessGL()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name and needs no marking.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                // Takes no new reference: only marks the library as never unloaded.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // A non-zero result would end the walk over the loaded libraries.
            return 0;
        },
        nullptr);
    // Releasing the context first matters because eglTerminate keeps a context alive for as long
    // as it is current on a thread.
    eglMakeCurrent(openDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(openDisplay());
    eglReleaseThread();
}

std::unique_ptr<GLSurface> createHeadlessSurface(const GLSurfaceConfig& config)
{
    return HeadlessGLSurface::create(config);
}

} // namespace hostkit
