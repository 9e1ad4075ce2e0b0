/*
 * Starts the given work on its own thread, or runs it inside the constructor when thread creation
 * throws.
 */
#include "hostkit/WorkAhead.h"

#include <system_error>

#include "hostkit/HostLog.h"

namespace hostkit {

WorkAhead::WorkAhead(std::function<void()> work)
{
    try {
        // The thread takes a copy, leaving work callable in the catch.
        _thread = std::thread(work);
    } catch (const std::system_error& error) {
        hostkit::log("hostkit: no thread for start-up work (%s); it runs in turn", error.what());
        work();
    }
}

WorkAhead::~WorkAhead()
{
    join();
}

void WorkAhead::join()
{
    // False after the first join, so the destructor may follow an explicit one.
    if (_thread.joinable()) {
        _thread.join();
    }
}

} // namespace hostkit
