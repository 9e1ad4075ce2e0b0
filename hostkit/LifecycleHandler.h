#pragma once

namespace hostkit {

// Receives the application's life-cycle changes: a minimised window is in the
// background, a restored one back in the foreground.
class LifecycleHandler {
public:
    virtual ~LifecycleHandler() = default;

    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
};

} // namespace hostkit
