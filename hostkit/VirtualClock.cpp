/*
 * Keeps a microsecond count that moves forward only on request; earlier deadlines and negative
 * steps leave it alone.
 */
#include "hostkit/VirtualClock.h"

namespace hostkit {

void VirtualClock::waitUntil(int64_t micros)
{
    if (micros > _now) {
        _now = micros;
    }
}

void VirtualClock::advance(int64_t micros)
{
    if (micros > 0) {
        _now += micros;
    }
}

bool VirtualClock::wallTime(int64_t& seconds, int64_t& microseconds) const
{
    seconds = _now / 1000000;
    microseconds = _now % 1000000;
    // Division truncates toward zero, so -1 gives 0 and -1, corrected to second -1 and microsecond
    // 999999.
    if (microseconds < 0) {
        microseconds += 1000000;
        seconds -= 1;
    }
    return true;
}

} // namespace hostkit
