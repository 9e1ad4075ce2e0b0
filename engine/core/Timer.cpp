/*
 * Turns frame times into trigger() calls. Each update adds dt to the elapsed time, compares it
 * with the initial delay while that is pending and with the interval afterwards, and cancels once
 * the repeats are used up.
 */
#include "engine/core/Timer.h"

namespace engine {

namespace {
constexpr float kNotArmed = -1.0f;
}

Timer::Timer() = default;

Timer::~Timer() = default;

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay)
{
    _elapsed = kNotArmed;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == ENG_REPEAT_FOREVER;
    _timesExecuted = 0;
}

void Timer::update(float dt)
{
    if (_elapsed == kNotArmed) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;
    if (_runForever && !_useDelay) {
        if (_elapsed >= _interval) {
            trigger();
            if (_aborted) {
                return;
            }
            _elapsed = 0.0f; // the excess over the interval is dropped
        }
        return;
    }

    if (_useDelay) {
        if (_elapsed >= _delay) {
            trigger();
            if (_aborted) {
                return;
            }
            // With a delay of 0.5 and 0.6 elapsed, 0.1 already counts towards the first interval.
            _elapsed -= _delay; // the excess over the delay is kept
            ++_timesExecuted;
            _useDelay = false;
        }
    } else if (_elapsed >= _interval) {
        trigger();
        if (_aborted) {
            return;
        }
        _elapsed = 0.0f;
        ++_timesExecuted;
    }

    // The first firing is not a repeat, so the test is "greater than": a repeat of 2 fires three
    // times, and 0 fires once.
    if (!_runForever && _timesExecuted > _repeat) {
        cancel();
    }
}

} // namespace engine
