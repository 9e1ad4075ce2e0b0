/*
 * Drives one property of a retained target from a start value to an end value. The caller supplies
 * the time fraction to modify, which asks the interpolator for a value and hands it to the
 * subclass's setter. init must succeed before other calls, since it creates the interpolator.
 */
#include "engine/audio/ios/SndPropertyModifier.h"

namespace audio {

bool SndPropertyModifier::init(engine::Ref* target, int interpolationType, float startVal, float endVal)
{
    if (target == nullptr) {
        return false;
    }
    _target = target;
    _target->retain();
    _startValue = startVal;
    _endValue = endVal;
    _interpolator = std::make_unique<SndFloatInterpolator>(interpolationType, startVal, endVal);
    _stopTargetWhenComplete = false;
    return true;
}

SndPropertyModifier::~SndPropertyModifier()
{
    if (_target != nullptr) {
        _target->release();
    }
}

void SndPropertyModifier::modify(float t)
{
    if (t < 1.0f) {
        _setTargetProperty(_interpolator->interpolate(t));
        return;
    }
    // Sets the exact end before stopping. Further calls at 1 or more repeat both steps.
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) {
        _stopTarget();
    }
}

void SndPropertyModifier::setStartValue(float startValue)
{
    _startValue = startValue;
    _interpolator->setStart(startValue);
}

void SndPropertyModifier::setEndValue(float endValue)
{
    _endValue = endValue;
    _interpolator->setEnd(endValue);
}

} // namespace audio
