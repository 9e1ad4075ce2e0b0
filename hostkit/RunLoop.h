#pragma once

#include <functional>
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
    // Waits for the earliest due display link, handles pending window events, then
    // calls the link once. False when no link is on the loop or the events asked to
    // quit.
    bool runOnce();

    // The window-event handler run before every call (one at a time); it returns false
    // to quit. Cleared only by the owner that set it.
    void setEventPump(const void* owner, std::function<bool()> pump);
    void clearEventPump(const void* owner);
    bool isQuitRequested() const { return _quitRequested; }

private:
    friend class DisplayLink;
    void add(DisplayLink* link);
    void remove(DisplayLink* link);

    SteadyClock _steady;
    Clock* _clock;
    std::vector<DisplayLink*> _links;
    const void* _pumpOwner = nullptr;
    std::function<bool()> _pump;
    bool _quitRequested = false;
};

} // namespace hostkit
