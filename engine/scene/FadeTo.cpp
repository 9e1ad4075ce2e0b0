/*
 * Moves a target's opacity linearly from the value found at start to a set end value. FadeIn and
 * FadeOut choose that end value before calling startWithTarget here.
 */
#include "engine/scene/FadeTo.h"

#include "engine/scene/ByteChannel.h"
#include "engine/scene/Node.h"

namespace engine {

FadeTo::~FadeTo()
{
    // Balances the reference taken by setReverseAction.
    if (_reverseAction != nullptr) {
        _reverseAction->release();
    }
}

void FadeTo::setReverseAction(FadeTo* action)
{
    if (action == _reverseAction) {
        return;
    }
    assignRetained(_reverseAction, action);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* action = new FadeTo();
    action->initWithDuration(duration, opacity);
    action->autorelease();
    return action;
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const
{
    // Callers must handle null; the ease classes pass it on as a null reverse.
    return nullptr;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        // Captured at each start, so a rerun begins from the current opacity.
        _fromOpacity = target->getOpacity();
    }
}

void FadeTo::update(float time)
{
    if (!_target) {
        return;
    }
    // Signed, since fading down is negative: 200 to 50 gives -150, so time 0.5 sets 125.
    const int difference = static_cast<int>(_toOpacity) - static_cast<int>(_fromOpacity);
    _target->setOpacity(toByteChannel(static_cast<float>(_fromOpacity) + static_cast<float>(difference) * time));
}

} // namespace engine
