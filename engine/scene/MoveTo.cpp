/*
 * Turns a fixed destination into an offset at start and leaves the stepping to the inherited
 * update.
 */
#include "engine/scene/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* action = new MoveTo();
    action->initWithDuration(duration, position);
    action->autorelease();
    return action;
}

bool MoveTo::initWithDuration(float duration, const Vec2& position)
{
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const
{
    return create(_duration, _endPosition);
}

MoveBy* MoveTo::reverse() const
{
    return MoveBy::create(_duration, -_positionDelta);
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    if (target) {
        // From (2, 0) to (10, 0) the offset is (8, 0); an outside move during the run shifts the
        // end point too.
        _positionDelta = _endPosition - target->getPosition();
    }
}

} // namespace engine
