#pragma once

#include "hostkit/Clock.h"

namespace hostkit {

// Time that only moves when something waits on it: a wait jumps straight to its
// deadline. Headless runs use it so every frame sees exactly the same time step and
// runs as fast as the machine allows.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(int64_t startMicros = 0)
        : _now(startMicros)
    {
    }

    int64_t nowMicros() const override { return _now; }
    void waitUntil(int64_t micros) override;
    bool wallTime(int64_t& seconds, int64_t& microseconds) const override;

    void advance(int64_t micros);

private:
    int64_t _now;
};

} // namespace hostkit
