/*
 * Forwards start, stop and progress to a retained inner action, while the ease's own inherited
 * clock measures the time.
 */
#include "engine/scene/ActionEase.h"

namespace engine {

ActionEase::~ActionEase()
{
    if (_inner) {
        _inner->release();
    }
}

bool ActionEase::initWithAction(ActionInterval* inner)
{
    if (!inner) {
        return false;
    }
    initWithDuration(inner->getDuration());
    assignRetained(_inner, inner);
    return true;
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

// Reverse order of the start: the inner action stops while the ease still has its target.
void ActionEase::stop()
{
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float time)
{
    _inner->update(time);
}

} // namespace engine
