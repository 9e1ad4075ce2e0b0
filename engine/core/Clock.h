#pragma once

#include <cstdint>

namespace engine {

// A wall-clock reading with microsecond resolution.
struct TimeValue {
    int64_t seconds = 0;
    int64_t microseconds = 0;
};

// Where the Director reads the time. The platform layer may replace the system clock
// (a virtual clock makes headless runs reproducible frame by frame).
class Clock {
public:
    virtual ~Clock() = default;

    // False when the time cannot be read.
    virtual bool now(TimeValue& out) = 0;
};

} // namespace engine
