/*
 * Binds a timer to a member function of a Ref target: firing calls it with the elapsed time, and
 * cancelling asks the scheduler to unschedule that pair of selector and target.
 */
#include "engine/core/TimerTargetSelector.h"

#include "engine/core/Scheduler.h"

namespace engine {

TimerTargetSelector::TimerTargetSelector() = default;

TimerTargetSelector::~TimerTargetSelector() = default;

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
    unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger()
{
    // Without a target or selector the timer still counts but calls nothing.
    if (_target != nullptr && _selector != nullptr) {
        (_target->*_selector)(_elapsed);
    }
}

void TimerTargetSelector::cancel()
{
    if (_scheduler != nullptr) {
        _scheduler->unschedule(_selector, _target);
    }
}

} // namespace engine
