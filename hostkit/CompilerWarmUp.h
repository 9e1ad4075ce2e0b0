#pragma once

#include <EGL/egl.h>

#include <thread>

namespace hostkit {

// The shader compiler's one-time start (in Mesa its built-in functions: some twenty
// milliseconds) made on a thread of its own, in a context that shares the calling
// thread's current EGL context, while that thread goes on loading. The compiler keeps
// what it started only while a context of the process lives, so the helper's context
// lives as long as this object. Nothing happens without a current EGL context (a GLX
// window) or without surfaceless contexts.
class CompilerWarmUp {
public:
    CompilerWarmUp();
    // Waits for the thread, then destroys its context: before the shared one goes.
    ~CompilerWarmUp();
    CompilerWarmUp(const CompilerWarmUp&) = delete;
    CompilerWarmUp& operator=(const CompilerWarmUp&) = delete;

    // Whether a thread was started (a context to share was found).
    bool started() const { return _thread.joinable(); }

private:
    void run(EGLConfig config);

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _shared = EGL_NO_CONTEXT;
    // Written by the thread; read only after it is joined.
    EGLContext _context = EGL_NO_CONTEXT;
    std::thread _thread;
};

} // namespace hostkit
