#pragma once

#include <vector>

#include "hostkit/PlatformTouch.h"

namespace hostkit {

// Receives the touches of a window, one phase of one platform event per call.
class TouchHandler {
public:
    virtual ~TouchHandler() = default;

    virtual void touchesBegan(const std::vector<PlatformTouch>& touches) = 0;
    virtual void touchesMoved(const std::vector<PlatformTouch>& touches) = 0;
    virtual void touchesEnded(const std::vector<PlatformTouch>& touches) = 0;
    virtual void touchesCancelled(const std::vector<PlatformTouch>& touches) = 0;
};

} // namespace hostkit
