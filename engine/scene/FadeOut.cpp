/*
 * Fades to zero opacity, or to the recorded start of a linked FadeIn.
 */
#include "engine/scene/FadeOut.h"

#include "engine/scene/FadeIn.h"

namespace engine {

FadeOut* FadeOut::create(float duration)
{
    auto* action = new FadeOut();
    action->initWithDuration(duration, 0);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const
{
    return create(_duration);
}

FadeTo* FadeOut::reverse() const
{
    FadeIn* action = FadeIn::create(_duration);
    action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::startWithTarget(Node* target)
{
    // If the linked FadeIn started at 40, this ends at 40 instead of 0. A clone has no link and
    // ends at 0.
    _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : 0;
    FadeTo::startWithTarget(target);
}

} // namespace engine
