#include "hostkit/DisplayInfo.h"

#include <cmath>

#include "hostkit/SdlLibrary.h"

namespace hostkit {

int displayDpi()
{
    // Only a window loads SDL; without one there is no display to ask.
    const SdlLibrary* sdl = SdlLibrary::ifLoaded();
    float diagonal = 0.0f;
    if (sdl == nullptr || sdl->wasInit(SDL_INIT_VIDEO) == 0 || sdl->getDisplayDPI(0, &diagonal, nullptr, nullptr) != 0
        || !(diagonal > 0.0f)) {
        return kDefaultDpi;
    }
    return static_cast<int>(std::lround(diagonal));
}

} // namespace hostkit
