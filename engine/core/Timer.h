#pragma once

#include <cstdint>

#include "engine/core/Ref.h"

namespace engine {

class Scheduler;

// The repeat count of a timer that never stops: one less than the largest unsigned 32-bit value.
constexpr unsigned int ENG_REPEAT_FOREVER = 0xFFFFFFFEu;

// Counts time for one scheduled callback: an optional initial delay, then an interval,
// for a number of repeats or for ever. The first update after scheduling only arms it.
class Timer : public Ref {
public:
    ~Timer() override;

    // Calls the scheduled callback with the current elapsed value.
    virtual void trigger() = 0;
    // Asks the scheduler to remove this timer.
    virtual void cancel() = 0;

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    // Advances by dt; fires at most once per call.
    void update(float dt);

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    float getElapsed() const { return _elapsed; }

    // Set by the scheduler when it drops the timer, so a running update stops touching
    // its state (and never cancels a timer that replaced it) once the callback returns.
    void setAborted() { _aborted = true; }
    bool isAborted() const { return _aborted; }

protected:
    Timer();

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    uint32_t _timesExecuted = 0;
    uint32_t _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;
};

} // namespace engine
