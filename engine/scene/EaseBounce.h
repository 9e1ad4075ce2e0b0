#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Base of the bouncing eases.
class EaseBounce : public ActionEase {
protected:
    EaseBounce() = default;
};

} // namespace engine
