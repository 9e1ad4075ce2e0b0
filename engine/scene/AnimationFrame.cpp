/*
 * Pairs a retained sprite frame with its delay units and hands the reference over whenever the
 * sprite frame changes.
 */
#include "engine/scene/AnimationFrame.h"

#include "engine/scene/SpriteFrame.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits)
{
    return createAutoreleased<AnimationFrame>(spriteFrame, delayUnits);
}

AnimationFrame::~AnimationFrame()
{
    // Assigning null gives up the reference held on the sprite frame.
    setSpriteFrame(nullptr);
}

bool AnimationFrame::init(SpriteFrame* spriteFrame, float delayUnits)
{
    if (spriteFrame == nullptr) {
        // The failed init is what makes create return null, so a created frame starts with a
        // sprite frame.
        return false;
    }
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* spriteFrame)
{
    if (_spriteFrame == spriteFrame) {
        return;
    }
    assignRetained(_spriteFrame, spriteFrame);
}

} // namespace engine
