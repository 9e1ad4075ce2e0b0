#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace testsupport {

// SDL events as the window system would queue them.

inline SDL_Event sdlWindowEvent(Uint8 kind)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

// A key press (or its repeat) or release.
inline SDL_Event sdlKey(bool down, SDL_Keycode code, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = code;
    return e;
}

// Committed text, cut to SDL's buffer.
inline SDL_Event sdlText(const std::string& utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.type = SDL_TEXTINPUT;
    utf8.copy(e.text.text, sizeof(e.text.text) - 1);
    return e;
}

} // namespace testsupport
