/*
 * Reads the wall clock through gettimeofday, leaving the output untouched on failure; readings can
 * jump when the system time is changed.
 */
#include "engine/core/SystemClock.h"

#include <sys/time.h>

namespace engine {

bool SystemClock::now(TimeValue& out)
{
    timeval value{};
    if (gettimeofday(&value, nullptr) != 0) {
        return false;
    }
    out.seconds = value.tv_sec;
    out.microseconds = value.tv_usec;
    return true;
}

} // namespace engine
