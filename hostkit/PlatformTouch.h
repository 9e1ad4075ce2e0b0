#pragma once

#include <cstdint>

namespace hostkit {

// One finger as the window system reports it: an id that stays the same from its
// begin to its end or cancel, and a point in drawable pixels, origin top-left.
struct PlatformTouch {
    intptr_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

} // namespace hostkit
