#pragma once

namespace engine {

// Easing formulas: each maps a normalised time to an eased progress. Inputs and outputs
// are not clamped (back and elastic curves overshoot on purpose).
//
// Tween type numbers are stored in UI-animation and armature files, so they must never
// change: -1 custom cubic, 0 linear, 1-30 sine, quadratic, cubic, quartic, quintic,
// exponential, circular, elastic, back and bounce (in, out, in-out each); anything else
// is sine in-out.
namespace EasingCurves {

constexpr float kDefaultElasticPeriod = 0.3f;
// Number of parameters the custom cubic needs (it reads elements 1, 3, 5 and 7).
constexpr int kCustomEaseParamCount = 8;

// The curve of `type` at `time`. `params` holds `paramCount` floats (null with 0 is fine):
// the custom cubic reads elements 1, 3, 5 and 7 and is the identity with fewer than eight;
// the elastic curves read element 0 as the period and use 0.3 without one.
float tweenTo(float time, int type, const float* params, int paramCount);

float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);

float quadraticIn(float time);
float quadraticOut(float time);
float quadraticInOut(float time);

float cubicEaseIn(float time);
float cubicEaseOut(float time);
float cubicEaseInOut(float time);

float quartEaseIn(float time);
float quartEaseOut(float time);
float quartEaseInOut(float time);

float quintEaseIn(float time);
float quintEaseOut(float time);
float quintEaseInOut(float time);

float expoEaseIn(float time);
float expoEaseOut(float time);
float expoEaseInOut(float time);

float circEaseIn(float time);
float circEaseOut(float time);
float circEaseInOut(float time);

// A period of 0 (or not finite) has no curve; the default period is used instead.
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);

float backEaseIn(float time);
float backEaseOut(float time);
float backEaseInOut(float time);

float bounceTime(float time);
float bounceEaseIn(float time);
float bounceEaseOut(float time);
float bounceEaseInOut(float time);

// Identity unless all eight parameters are present.
float customEase(float time, const float* params, int paramCount);

float easeIn(float time, float rate);
float easeOut(float time, float rate);
// Cubic Bezier value with end points a and d and control values b and c.
float bezierValue(float a, float b, float c, float d, float t);

} // namespace EasingCurves
} // namespace engine
