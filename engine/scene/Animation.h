#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/AnimationFrame.h"

namespace engine {

class SpriteFrame;

// A sequence of sprite frames, each shown for its delay units times the delay per unit.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops = 1);

    bool init() { return true; }
    bool init(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops);

    // Appends the frame for one delay unit; a null frame is ignored.
    void addSpriteFrame(SpriteFrame* spriteFrame);

    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }

private:
    Vector<AnimationFrame*> _frames;
    float _delayPerUnit = 0.0f;
    float _totalDelayUnits = 0.0f;
    unsigned int _loops = 1;
};

} // namespace engine
