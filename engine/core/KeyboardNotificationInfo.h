#pragma once

#include "engine/core/Rect.h"

namespace engine {

// The platform keyboard's frame before and after its animation (design units) and the
// animation's length in seconds.
struct KeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

} // namespace engine
