/*
 * Accumulates frame time and passes it to update as a fraction of the duration.
 */
#include "engine/scene/ActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace engine {

bool ActionInterval::initWithDuration(float duration)
{
    // Written as a test for greater than zero, so a NaN duration also becomes FLT_EPSILON.
    _duration = duration > 0.0f ? duration : FLT_EPSILON;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const
{
    return _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

// With a duration of 1 and steps of 0.5, update receives 0, 0.5 and 1, and isDone turns true after
// the third step. A longer last step lets _elapsed pass the duration, but update still gets 1.
void ActionInterval::step(float dt)
{
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    const float t = _elapsed / std::max(_duration, FLT_EPSILON);
    // A NaN fails both tests and becomes 0.
    const float clamped = t >= 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f);
    update(clamped);
}

} // namespace engine
