#pragma once

#include <cstdint>
#include <functional>

namespace hostkit {

class RunLoop;

// Calls its target once every `frameInterval` display refreshes (60 a second) while it
// is on a run loop. The run loop's clock decides what a refresh is: real time paced by
// sleeping, or a virtual clock that jumps exactly one interval per call.
class DisplayLink {
public:
    static constexpr int kRefreshesPerSecond = 60;

    explicit DisplayLink(std::function<void()> target);
    ~DisplayLink();

    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Refreshes per call; values below 1 count as 1.
    void setFrameInterval(int refreshes);
    int frameInterval() const { return _frameInterval; }

    // Schedules the first call one interval from now on the loop's clock.
    void addToRunLoop(RunLoop& loop);
    // Leaves the run loop for good: no call follows, even from inside the target.
    void invalidate();
    bool isValid() const { return _loop != nullptr; }

    // For the run loop: when the next call is due, and the call itself.
    int64_t nextFireMicros() const;
    void fire(int64_t nowMicros);

private:
    void reanchor(int64_t nowMicros);

    std::function<void()> _target;
    RunLoop* _loop = nullptr;
    int _frameInterval = 1;
    int64_t _anchorMicros = 0;
    int64_t _refreshes = 0;
};

} // namespace hostkit
