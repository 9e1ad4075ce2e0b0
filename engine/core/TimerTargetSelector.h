#pragma once

#include <type_traits>

#include "engine/core/Timer.h"

namespace engine {

// A member function of a Ref-derived class taking the elapsed time.
using SEL_SCHEDULE = void (Ref::*)(float);

// Turns `&MyClass::tick` into a SEL_SCHEDULE.
template <class T>
SEL_SCHEDULE scheduleSelector(void (T::*method)(float))
{
    static_assert(std::is_base_of<Ref, T>::value, "selectors belong to Ref classes");
    return static_cast<SEL_SCHEDULE>(method);
}

// A timer that calls a member function on its target.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector();
    ~TimerTargetSelector() override;

    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds, unsigned int repeat,
        float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    void trigger() override;
    void cancel() override;

private:
    Ref* _target = nullptr; // not retained
    SEL_SCHEDULE _selector = nullptr;
};

} // namespace engine
