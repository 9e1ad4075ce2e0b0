/*
 * Compiles one trivial vertex shader and one trivial fragment shader on a second thread. The
 * constructor reads the caller's current display and context, finds the matching config and starts
 * run with it; run makes the sharing context, compiles and lets go of it. The destructor joins the
 * thread and then destroys that context. A failure on the way leaves at most a log line.
 */
#include "hostkit/CompilerWarmUp.h"

#include <GLES2/gl2.h>

#include <system_error>

#include "hostkit/GLSurface.h"
#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

const char* const kVertexSource = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
const char* const kFragmentSource = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// The config the context was made with; null when it cannot be found.
EGLConfig configOf(EGLDisplay display, EGLContext context)
{
    // The context tells only its config's id, and eglChooseConfig turns that back into a handle.
    // An id of 0 means the context was made without a config.
    EGLint id = 0;
    if (!eglQueryContext(display, context, EGL_CONFIG_ID, &id) || id == 0) {
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONFIG_ID, id, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &found) || found < 1) {
        return nullptr;
    }
    return config;
}

bool compiles(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    if (shader == 0) {
        return false;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    glDeleteShader(shader);
    return compiled == GL_TRUE;
}

} // namespace

CompilerWarmUp::CompilerWarmUp()
{
    // Current display and context are per-thread in EGL, so they are read here and passed on
    // through members, set before the thread starts.
    _display = eglGetCurrentDisplay();
    _shared = eglGetCurrentContext();
    // run binds its context without a surface, which needs this extension.
    if (_display == EGL_NO_DISPLAY || _shared == EGL_NO_CONTEXT
        || !hasExtensionName(eglQueryString(_display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        return;
    }
    EGLConfig config = configOf(_display, _shared);
    if (config == nullptr) {
        hostkit::log("hostkit: the current context's EGL config is unknown; the shader compiler starts on first use");
        return;
    }
    try {
        _thread = std::thread([this, config] { run(config); });
    } catch (const std::system_error& error) {
        hostkit::log("hostkit: no thread to start the shader compiler on (%s)", error.what());
    }
}

CompilerWarmUp::~CompilerWarmUp()
{
    if (_thread.joinable()) {
        _thread.join();
    }
    if (_context != EGL_NO_CONTEXT) {
        eglDestroyContext(_display, _context);
    }
}

void CompilerWarmUp::run(EGLConfig config)
{
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return;
    }
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = eglCreateContext(_display, config, _shared, attributes);
    if (_context == EGL_NO_CONTEXT) {
        hostkit::log("hostkit: no context to start the shader compiler in (error 0x%x)", eglGetError());
        return;
    }
    if (eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) {
        if (!compiles(GL_VERTEX_SHADER, kVertexSource) || !compiles(GL_FRAGMENT_SHADER, kFragmentSource)) {
            hostkit::log("hostkit: the shader compiler refused its warm-up shaders");
        }
        // The context must not stay current on this thread, or eglDestroyContext would only mark
        // it for deletion.
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
        hostkit::log("hostkit: cannot start the shader compiler's context (error 0x%x)", eglGetError());
    }
    // Frees EGL's state for this thread; the context itself stays in _context for the destructor.
    eglReleaseThread();
}

} // namespace hostkit
