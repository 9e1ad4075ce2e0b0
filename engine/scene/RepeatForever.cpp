/*
 * Passes each step straight to an inner interval action and restarts it on the same target when it
 * finishes. Since step does all the work, update is empty, and the action ends only when it is
 * stopped from outside.
 */
#include "engine/scene/RepeatForever.h"

#include <cmath>

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* inner)
{
    if (!inner) {
        return nullptr;
    }
    auto* action = new RepeatForever();
    action->initWithAction(inner);
    action->autorelease();
    return action;
}

RepeatForever::~RepeatForever()
{
    if (_innerAction) {
        _innerAction->release();
    }
}

bool RepeatForever::initWithAction(ActionInterval* inner)
{
    assignRetained(_innerAction, inner);
    return true;
}

RepeatForever* RepeatForever::clone() const
{
    return create(_innerAction->clone());
}

RepeatForever* RepeatForever::reverse() const
{
    return create(_innerAction->reverse());
}

bool RepeatForever::isDone() const
{
    return false;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    _innerAction->step(dt);
    if (!_innerAction->isDone()) {
        return;
    }
    // The surplus is worked out before the restart, which begins the inner action's elapsed time
    // anew.
    const float duration = _innerAction->getDuration();
    float surplus = _innerAction->getElapsed() - duration;
    // Whole cycles inside the surplus are dropped: with a 2 second cycle, 5 seconds over leave 1
    // second for the new one.
    if (surplus > duration) {
        surplus = fmodf(surplus, duration);
    }
    _innerAction->startWithTarget(_target);
    // The first tick of the new cycle, then the time it already owns.
    _innerAction->step(0.0f);
    _innerAction->step(surplus);
}

void RepeatForever::update(float /*time*/) {}

} // namespace engine
