/*
 * Computes eased values between two ends, for fades.
 */
#include "engine/audio/ios/SndFloatInterpolator.h"

#include <cmath>

namespace audio {

SndFloatInterpolator::SndFloatInterpolator(int interpolationType, float startVal, float endVal)
    : _interpolationType(interpolationType)
    , _start(startVal)
    , _end(endVal)
{
}

float SndFloatInterpolator::interpolate(float t) const
{
    if (t >= 1.0f) {
        return _end;
    }
    const float span = _end - _start;
    switch (_interpolationType) {
    case kLinear:
        return _start + span * t;
    case kSCurve: {
        const double tt = t;
        // Slow at both ends: a quarter of the way in time gives 0.0625 * 2.5 = 0.15625 of the
        // span.
        return _start + span * static_cast<float>(tt * tt * (3.0 - 2.0 * tt));
    }
    case kExponential:
        if (_end > _start) {
            // Rises from just below start (by 0.001 of the span) and jumps to end at 1.
            return t == 0.0f ? _start : _start + span * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        }
        // Falls fast, then levels out: from 1 to 0, t = 0.5 gives 1 - (1 - 2^-5) = 0.03125. The t
        // >= 1 case above supplies the exact end.
        return _start + span * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}

} // namespace audio
