/*
 * Supplies the Clock interface with wall-clock time in seconds and microseconds.
 */
#pragma once

#include "engine/core/Clock.h"

namespace engine {

// gettimeofday.
class SystemClock : public Clock {
public:
    bool now(TimeValue& out) override;
};

} // namespace engine
