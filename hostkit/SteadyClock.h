#pragma once

#include "hostkit/Clock.h"

namespace hostkit {

// Real time: waits by sleeping; the wall time is the system's.
class SteadyClock : public Clock {
public:
    int64_t nowMicros() const override;
    void waitUntil(int64_t micros) override;
    bool wallTime(int64_t& seconds, int64_t& microseconds) const override;
};

} // namespace hostkit
