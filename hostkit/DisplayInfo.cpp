#include "hostkit/DisplayInfo.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace hostkit {

int displayDpi()
{
    float diagonal = 0.0f;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayDPI(0, &diagonal, nullptr, nullptr) != 0
        || !(diagonal > 0.0f)) {
        return kDefaultDpi;
    }
    return static_cast<int>(std::lround(diagonal));
}

} // namespace hostkit
