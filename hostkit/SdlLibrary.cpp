/*
 * Binds the SDL2 functions at run time into one process-wide table of function pointers. get()
 * builds the table on its first call and publishes it through s_loaded; ifLoaded() just reads that
 * pointer, so it never triggers a load.
 */
#include "hostkit/SdlLibrary.h"

#include <atomic>

namespace hostkit {

namespace {

// Set once get() has loaded the library; read by ifLoaded() on any thread.
std::atomic<const SdlLibrary*> s_loaded{nullptr};

} // namespace

SdlLibrary::SdlLibrary()
    : _library(kFileName)
{
    _complete = bindAll();
}

SdlLibrary::~SdlLibrary()
{
    // Once static destruction has run, ifLoaded() must answer null, not the address of a destroyed
    // table.
    s_loaded.store(nullptr, std::memory_order_release);
}

bool SdlLibrary::bindAll()
{
    const SharedLibrary& l = _library;
    // The chain stops at the first name that fails and leaves the later pointers null, which is
    // why get() gives out the table only when _complete is set.
    return l.bind(initSubSystem, "SDL_InitSubSystem") && l.bind(quitSubSystem, "SDL_QuitSubSystem")
        && l.bind(wasInit, "SDL_WasInit") && l.bind(getError, "SDL_GetError")
        && l.bind(startTextInput, "SDL_StartTextInput") && l.bind(stopTextInput, "SDL_StopTextInput")
        && l.bind(pollEvent, "SDL_PollEvent") && l.bind(glSetAttribute, "SDL_GL_SetAttribute")
        && l.bind(createWindow, "SDL_CreateWindow") && l.bind(destroyWindow, "SDL_DestroyWindow")
        && l.bind(glCreateContext, "SDL_GL_CreateContext") && l.bind(glDeleteContext, "SDL_GL_DeleteContext")
        && l.bind(glMakeCurrent, "SDL_GL_MakeCurrent") && l.bind(glSwapWindow, "SDL_GL_SwapWindow")
        && l.bind(glSetSwapInterval, "SDL_GL_SetSwapInterval")
        && l.bind(glGetDrawableSize, "SDL_GL_GetDrawableSize") && l.bind(getWindowSize, "SDL_GetWindowSize")
        && l.bind(getDisplayDPI, "SDL_GetDisplayDPI");
}

const SdlLibrary* SdlLibrary::get()
{
    static const SdlLibrary library;
    const SdlLibrary* usable = library._complete ? &library : nullptr;
    // Release pairs with the acquire in ifLoaded(): a thread that sees the pointer also sees the
    // bound functions.
    s_loaded.store(usable, std::memory_order_release);
    return usable;
}

const SdlLibrary* SdlLibrary::ifLoaded()
{
    return s_loaded.load(std::memory_order_acquire);
}

} // namespace hostkit
