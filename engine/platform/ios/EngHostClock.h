#pragma once

#include "engine/core/Clock.h"

namespace hostkit {
class RunLoop;
}

namespace engine {

// The Director's time read from the run loop's clock: the system's wall clock in a
// window, the virtual clock when headless, so the frames' time steps follow the
// display link exactly.
class EngHostClock : public Clock {
public:
    // The main run loop unless given.
    explicit EngHostClock(hostkit::RunLoop* loop = nullptr)
        : _loop(loop)
    {
    }

    bool now(TimeValue& out) override;

private:
    hostkit::RunLoop* _loop;
};

} // namespace engine
