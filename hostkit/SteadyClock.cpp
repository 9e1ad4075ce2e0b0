/*
 * Reads monotonic time in microseconds, sleeps until a moment on that same scale, and reads the
 * wall clock separately.
 */
#include "hostkit/SteadyClock.h"

#include <sys/time.h>

#include <chrono>
#include <thread>

namespace hostkit {

int64_t SteadyClock::nowMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::waitUntil(int64_t micros)
{
    // A moment already past gives a remainder of 0 or less and returns at once: 900 - 1000 = -100.
    const int64_t remaining = micros - nowMicros();
    if (remaining > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(remaining));
    }
}

bool SteadyClock::wallTime(int64_t& seconds, int64_t& microseconds) const
{
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0) {
        return false;
    }
    seconds = now.tv_sec;
    microseconds = now.tv_usec;
    return true;
}

} // namespace hostkit
