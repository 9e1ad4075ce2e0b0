#pragma once

namespace audio {

// Maps a time fraction (0 to 1) onto a value between start and end along a curve.
class SndFloatInterpolator {
public:
    static constexpr int kLinear = 0;
    static constexpr int kSCurve = 1;
    static constexpr int kExponential = 2;

    SndFloatInterpolator(int interpolationType, float startVal, float endVal);

    // end at 1 and beyond; 0 for an unknown type.
    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int interpolationType) { _interpolationType = interpolationType; }

private:
    int _interpolationType;
    float _start;
    float _end;
};

} // namespace audio
