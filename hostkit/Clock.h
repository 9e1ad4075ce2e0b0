#pragma once

#include <cstdint>

namespace hostkit {

// A time line that the run loop waits on. Microseconds since an arbitrary start.
class Clock {
public:
    virtual ~Clock() = default;

    virtual int64_t nowMicros() const = 0;
    // Returns once the clock reads at least `micros`.
    virtual void waitUntil(int64_t micros) = 0;
    // Wall-clock reading in seconds and microseconds, as gettimeofday gives it.
    virtual bool wallTime(int64_t& seconds, int64_t& microseconds) const = 0;
};

} // namespace hostkit
