#pragma once

#include "engine/core/Ref.h"

namespace engine {

class SpriteFrame;

// One frame of a frame animation: a sprite frame shown for a number of delay units.
class AnimationFrame : public Ref {
public:
    // Null when the sprite frame is null.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits);

    AnimationFrame() = default;
    ~AnimationFrame() override;

    bool init(SpriteFrame* spriteFrame, float delayUnits);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* spriteFrame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }

private:
    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0.0f;
};

} // namespace engine
