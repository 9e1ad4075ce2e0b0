/*
 * Fades to full opacity, or, when made by FadeOut::reverse, back to the opacity the linked fade
 * started from.
 */
#include "engine/scene/FadeIn.h"

#include "engine/scene/FadeOut.h"

namespace engine {

FadeIn* FadeIn::create(float duration)
{
    auto* action = new FadeIn();
    action->initWithDuration(duration, 255);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const
{
    return create(_duration);
}

FadeTo* FadeIn::reverse() const
{
    FadeOut* action = FadeOut::create(_duration);
    action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

void FadeIn::startWithTarget(Node* target)
{
    // Read at start, because the linked fade records its opacity only when it starts itself.
    _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : 255;
    FadeTo::startWithTarget(target);
}

} // namespace engine
