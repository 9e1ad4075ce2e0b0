#pragma once

#include <SDL2/SDL.h>

#include "hostkit/SharedLibrary.h"

namespace hostkit {

// The SDL2 functions the window and its input use. SDL2 and the display, sound and
// desktop libraries it links are loaded with the first window, not by every run (a
// headless one never needs them).
class SdlLibrary {
public:
    // Loads the library on the first call (from any thread); null when it cannot be
    // loaded or lacks a function (logged once).
    static const SdlLibrary* get();
    // The library when an earlier get() loaded it, else null: asks nothing of SDL
    // in a run that never opened a window.
    static const SdlLibrary* ifLoaded();

    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_WasInit) wasInit = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    decltype(&SDL_StartTextInput) startTextInput = nullptr;
    decltype(&SDL_StopTextInput) stopTextInput = nullptr;
    decltype(&SDL_PollEvent) pollEvent = nullptr;
    decltype(&SDL_GL_SetAttribute) glSetAttribute = nullptr;
    decltype(&SDL_CreateWindow) createWindow = nullptr;
    decltype(&SDL_DestroyWindow) destroyWindow = nullptr;
    decltype(&SDL_GL_CreateContext) glCreateContext = nullptr;
    decltype(&SDL_GL_DeleteContext) glDeleteContext = nullptr;
    decltype(&SDL_GL_MakeCurrent) glMakeCurrent = nullptr;
    decltype(&SDL_GL_SwapWindow) glSwapWindow = nullptr;
    decltype(&SDL_GL_SetSwapInterval) glSetSwapInterval = nullptr;
    decltype(&SDL_GL_GetDrawableSize) glGetDrawableSize = nullptr;
    decltype(&SDL_GetWindowSize) getWindowSize = nullptr;
    decltype(&SDL_GetDisplayDPI) getDisplayDPI = nullptr;

    static constexpr const char* kFileName = "libSDL2-2.0.so.0";

    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

private:
    SdlLibrary();
    bool bindAll();

    SharedLibrary _library;
    bool _complete = false;
};

} // namespace hostkit
