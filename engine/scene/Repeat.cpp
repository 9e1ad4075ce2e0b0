/*
 * Maps the repeat's progress to finished cycles of an inner action plus a position within the
 * current one. _completed counts the finished cycles, and while it is below _times the inner
 * action is started and waiting for updates.
 */
#include "engine/scene/Repeat.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ActionInstant.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned int times)
{
    if (!inner) {
        return nullptr;
    }
    auto* action = new Repeat();
    action->initWithAction(inner, times);
    action->autorelease();
    return action;
}

Repeat::~Repeat()
{
    if (_innerAction) {
        _innerAction->release();
    }
}

bool Repeat::initWithAction(FiniteTimeAction* inner, unsigned int times)
{
    initWithDuration(inner->getDuration() * static_cast<float>(times));
    assignRetained(_innerAction, inner);
    _times = times;
    _completed = 0;
    _innerIsInstant = dynamic_cast<ActionInstant*>(inner) != nullptr;
    return true;
}

Repeat* Repeat::clone() const
{
    return create(_innerAction->clone(), _times);
}

Repeat* Repeat::reverse() const
{
    return create(_innerAction->reverse(), _times);
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _completed = 0;
    if (_times > 0) {
        _innerAction->startWithTarget(target);
    }
}

void Repeat::stop()
{
    // update has already stopped the inner action after its last cycle, so only an open cycle is
    // stopped here.
    if (_completed < _times) {
        _innerAction->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float time)
{
    if (_times == 0) {
        return;
    }
    // With 4 cycles and time 0.6 the position is 2.4: two cycles are completed and the third is
    // shown at 0.4.
    const float position = std::max(time, 0.0f) * static_cast<float>(_times);
    const auto reached = static_cast<unsigned int>(std::min(std::floor(position), static_cast<float>(_times)));
    while (_completed < reached) {
        _innerAction->update(1.0f);
        _innerAction->stop();
        ++_completed;
        // No restart follows the last cycle, so the target stays at the inner action's end state.
        if (_completed < _times) {
            _innerAction->startWithTarget(_target);
        }
    }
    if (_completed < _times && !_innerIsInstant) {
        _innerAction->update(position - static_cast<float>(_completed));
    }
}

} // namespace engine
