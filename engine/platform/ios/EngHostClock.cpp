/*
 * Reads wall time from a run loop's clock, choosing the loop on each call; a failed read leaves
 * the caller's value untouched.
 */
#include "engine/platform/ios/EngHostClock.h"

#include "hostkit/RunLoop.h"

namespace engine {

bool EngHostClock::now(TimeValue& out)
{
    hostkit::RunLoop& loop = _loop != nullptr ? *_loop : hostkit::RunLoop::main();
    int64_t seconds = 0;
    int64_t microseconds = 0;
    if (!loop.clock().wallTime(seconds, microseconds)) {
        return false;
    }
    out.seconds = seconds;
    out.microseconds = microseconds;
    return true;
}

} // namespace engine
