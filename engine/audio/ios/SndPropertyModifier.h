#pragma once

#include <memory>

#include "engine/audio/ios/SndFloatInterpolator.h"
#include "engine/core/Ref.h"

namespace audio {

// Sets one property of one target along an interpolator as a fade goes from 0 to 1;
// at the end it can stop the target. Whoever runs the fade calls modify, typically
// once a frame. The subclasses bind it to a property of a target of their own type.
class SndPropertyModifier : public engine::Ref {
public:
    ~SndPropertyModifier() override;

    // Below 1: the interpolated value; 1 or more: the end value, then the target stops
    // when stopTargetWhenComplete is set.
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float startValue);
    float endValue() const { return _endValue; }
    void setEndValue(float endValue);
    int interpolationType() const { return _interpolator->interpolationType(); }
    void setInterpolationType(int interpolationType) { _interpolator->setInterpolationType(interpolationType); }
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }
    engine::Ref* target() const { return _target; }

protected:
    SndPropertyModifier() = default;
    // Retains the target.
    bool init(engine::Ref* target, int interpolationType, float startVal, float endVal);

    virtual void _setTargetProperty(float value) { (void)value; }
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}

private:
    engine::Ref* _target = nullptr;
    float _startValue = 0.0f;
    float _endValue = 0.0f;
    std::unique_ptr<SndFloatInterpolator> _interpolator;
    bool _stopTargetWhenComplete = false;
};

} // namespace audio
