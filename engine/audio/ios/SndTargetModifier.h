#pragma once

#include "engine/audio/ios/SndPropertyModifier.h"

namespace audio {

// What the property modifiers share: a target of one type and an autoreleased create.
template <class Target, class Self>
class SndTargetModifier : public SndPropertyModifier {
public:
    // Null without a target.
    static Self* create(Target* target, int interpolationType, float startVal, float endVal)
    {
        Self* modifier = new Self();
        if (!modifier->init(target, interpolationType, startVal, endVal)) {
            delete modifier;
            return nullptr;
        }
        modifier->autorelease();
        return modifier;
    }

protected:
    Target* typedTarget() const { return static_cast<Target*>(target()); }
};

} // namespace audio
