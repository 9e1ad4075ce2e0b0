#pragma once

#include <vector>

#include "hostkit/Clock.h"
#include "hostkit/SteadyClock.h"

namespace hostkit {

class DisplayLink;

// The main thread's loop of timed callbacks: waits on its clock for the display link
// that is due first and calls it.
class RunLoop {
public:
    RunLoop();
    // The clock is not owned; null restores real time.
    explicit RunLoop(Clock* clock);

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process's main loop.
    static RunLoop& main();

    Clock& clock() const { return *_clock; }
    // Only while no display link is on the loop: their schedules use the old clock.
    void setClock(Clock* clock);

    bool hasDisplayLinks() const { return !_links.empty(); }
    // Waits for the earliest due display link and calls it once. False when none is
    // on the loop.
    bool runOnce();

private:
    friend class DisplayLink;
    void add(DisplayLink* link);
    void remove(DisplayLink* link);

    SteadyClock _steady;
    Clock* _clock;
    std::vector<DisplayLink*> _links;
};

} // namespace hostkit
