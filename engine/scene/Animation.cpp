/*
 * Builds frame sequences and keeps a running total of their delay units, from which the duration
 * is computed.
 */
#include "engine/scene/Animation.h"

namespace engine {

Animation* Animation::create()
{
    return createAutoreleased<Animation>();
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    _frames = frames;
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    // Restarted from zero so that a repeated init does not add to the old total. Frames of 1, 2
    // and 0.5 units give 3.5; at 0.1 per unit the duration is 0.35.
    _totalDelayUnits = 0.0f;
    for (const AnimationFrame* frame : _frames) {
        _totalDelayUnits += frame->getDelayUnits();
    }
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame)
{
    AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f);
    if (frame == nullptr) {
        return;
    }
    _frames.pushBack(frame);
    _totalDelayUnits += 1.0f;
}

} // namespace engine
