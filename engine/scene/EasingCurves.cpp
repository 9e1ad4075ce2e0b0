/*
 * Computes eased progress from time with stateless functions, so calls need no order. Ease actions
 * call a curve directly, while tweenTo picks one from a type number and takes elastic periods or
 * custom values from a parameter array. Most in-out curves double the time and join two halves at
 * 0.5, the second shifted so that it ends at time 1. Time is not clamped, so the circular and
 * power curves depend on the caller's range.
 */
#include "engine/scene/EasingCurves.h"

#include <cmath>

namespace engine {
namespace EasingCurves {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;
constexpr float kExpoOffset = 0.001f;
constexpr float kElasticInOutZeroPeriod = 0.45000002f;
// 2.75 squared, so the first bounce arc, which ends at time 1 / 2.75, reaches exactly 1.
constexpr float kBounceFactor = 7.5625f;

// The elastic formulas divide by the period, so zero, infinity and NaN must be replaced first.
// Negative periods pass through.
float usablePeriod(float period)
{
    return (period == 0.0f || !std::isfinite(period)) ? kDefaultElasticPeriod : period;
}

// Only a missing period is defaulted here; a stored 0 goes on to the elastic curve, which handles
// it.
float periodFrom(const float* params, int paramCount)
{
    return (params && paramCount >= 1) ? params[0] : kDefaultElasticPeriod;
}

} // namespace

// Needs no parameters for most types: type 6 at time 0.25 gives 0.125 whatever params holds. Only
// -1 and 22 to 24 read the array.
float tweenTo(float time, int type, const float* params, int paramCount)
{
    switch (type) {
    case -1:
        return customEase(time, params, paramCount);
    case 0:
        return time;
    case 1:
        return sineEaseIn(time);
    case 2:
        return sineEaseOut(time);
    case 3:
        return sineEaseInOut(time);
    case 4:
        return quadraticIn(time);
    case 5:
        return quadraticOut(time);
    case 6:
        return quadraticInOut(time);
    case 7:
        return cubicEaseIn(time);
    case 8:
        return cubicEaseOut(time);
    case 9:
        return cubicEaseInOut(time);
    case 10:
        return quartEaseIn(time);
    case 11:
        return quartEaseOut(time);
    case 12:
        return quartEaseInOut(time);
    case 13:
        return quintEaseIn(time);
    case 14:
        return quintEaseOut(time);
    case 15:
        return quintEaseInOut(time);
    case 16:
        return expoEaseIn(time);
    case 17:
        return expoEaseOut(time);
    case 18:
        return expoEaseInOut(time);
    case 19:
        return circEaseIn(time);
    case 20:
        return circEaseOut(time);
    case 21:
        return circEaseInOut(time);
    case 22:
        return elasticEaseIn(time, periodFrom(params, paramCount));
    case 23:
        return elasticEaseOut(time, periodFrom(params, paramCount));
    case 24:
        return elasticEaseInOut(time, periodFrom(params, paramCount));
    case 25:
        return backEaseIn(time);
    case 26:
        return backEaseOut(time);
    case 27:
        return backEaseInOut(time);
    case 28:
        return bounceEaseIn(time);
    case 29:
        return bounceEaseOut(time);
    case 30:
        return bounceEaseInOut(time);
    // Unknown numbers share the curve of type 3.
    default:
        return sineEaseInOut(time);
    }
}

float sineEaseIn(float time)
{
    return -1.0f * cosf(time * kHalfPi) + 1.0f;
}

float sineEaseOut(float time)
{
    return sinf(time * kHalfPi);
}

float sineEaseInOut(float time)
{
    return -0.5f * (cosf(kPi * time) - 1.0f);
}

float quadraticIn(float time)
{
    return time * time;
}

float quadraticOut(float time)
{
    // Equals 1 - (1 - time) squared: time 0.5 gives 0.75.
    return -time * (time - 2.0f);
}

float quadraticInOut(float time)
{
    float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u;
    }
    // The second half runs on 0..1 again: time 0.75 gives u = 0.5 and a result of 0.875.
    u -= 1.0f;
    return -0.5f * (u * (u - 2.0f) - 1.0f);
}

float cubicEaseIn(float time)
{
    return time * time * time;
}

float cubicEaseOut(float time)
{
    // Shifting time to -1..0 makes the cube rise from -1 to 0; adding 1 lifts it to 0..1. Time 0.5
    // gives 0.875.
    time -= 1.0f;
    return time * time * time + 1.0f;
}

float cubicEaseInOut(float time)
{
    float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u * u;
    }
    // u now runs from -1 to 0, so time 0.75 gives -0.5 and a result of 0.9375.
    u -= 2.0f;
    return 0.5f * (u * u * u + 2.0f);
}

float quartEaseIn(float time)
{
    return time * time * time * time;
}

float quartEaseOut(float time)
{
    time -= 1.0f;
    // An even power loses the sign of the shifted time, so the result is negated, unlike in the
    // cubic and quintic versions.
    return -(time * time * time * time - 1.0f);
}

float quartEaseInOut(float time)
{
    float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u * u * u;
    }
    u -= 2.0f;
    return -0.5f * (u * u * u * u - 2.0f);
}

float quintEaseIn(float time)
{
    return time * time * time * time * time;
}

float quintEaseOut(float time)
{
    time -= 1.0f;
    return time * time * time * time * time + 1.0f;
}

float quintEaseInOut(float time)
{
    float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u * u * u * u;
    }
    u -= 2.0f;
    return 0.5f * (u * u * u * u * u + 2.0f);
}

float expoEaseIn(float time)
{
    // The power is still about 0.00098 near time 0, which the offset roughly cancels; exact 0 is
    // handled apart. Time 1 gives 0.999.
    return time == 0.0f ? 0.0f : powf(2.0f, 10.0f * (time - 1.0f)) - kExpoOffset;
}

float expoEaseOut(float time)
{
    // Without the special case, time 1 would give about 0.999 instead of 1.
    return time == 1.0f ? 1.0f : -powf(2.0f, -10.0f * time) + 1.0f;
}

// Has no end-point cases: time 0 gives about 0.0005 and time 1 about 0.9995.
float expoEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f) {
        return 0.5f * powf(2.0f, 10.0f * (u - 1.0f));
    }
    return 0.5f * (-powf(2.0f, -10.0f * (u - 1.0f)) + 2.0f);
}

float circEaseIn(float time)
{
    // Time beyond -1..1 makes this negative and the square root NaN. Time 0.6 gives 1 - 0.8 = 0.2.
    const float inside = 1.0f - time * time;
    return static_cast<float>(-(std::sqrt(static_cast<double>(inside)) - 1.0));
}

float circEaseOut(float time)
{
    time -= 1.0f;
    // Real only for an original time of 0..2; time 0.4 gives 0.8.
    return sqrtf(1.0f - time * time);
}

float circEaseInOut(float time)
{
    float u = time * 2.0f;
    if (u < 1.0f) {
        const float inside = 1.0f - u * u;
        return static_cast<float>(-0.5 * (std::sqrt(static_cast<double>(inside)) - 1.0));
    }
    u -= 2.0f;
    const float inside = 1.0f - u * u;
    return static_cast<float>(0.5 * (std::sqrt(static_cast<double>(inside)) + 1.0));
}

float elasticEaseIn(float time, float period)
{
    // Both ends return exactly, since the decaying power never reaches zero by itself.
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    period = usablePeriod(period);
    // A quarter-period shift puts the sine at -1 when v is 0, so the curve arrives at 1.
    const float s = period / 4.0f;
    const float v = time - 1.0f;
    return -powf(2.0f, 10.0f * v) * sinf((v - s) * kTwoPi / period);
}

float elasticEaseOut(float time, float period)
{
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    period = usablePeriod(period);
    const float s = period / 4.0f;
    return powf(2.0f, -10.0f * time) * sinf((time - s) * kTwoPi / period) + 1.0f;
}

float elasticEaseInOut(float time, float period)
{
    if (time == 0.0f || time == 1.0f) {
        return time;
    }
    // The zero test must come first, because usablePeriod would turn 0 into 0.3 rather than 0.45.
    // Periods that are not finite still become 0.3.
    period = period == 0.0f ? kElasticInOutZeroPeriod : usablePeriod(period);
    const float s = period / 4.0f;
    const float v = time * 2.0f - 1.0f;
    // Both halves meet at 0.5 when v is 0.
    if (v < 0.0f) {
        return -0.5f * powf(2.0f, 10.0f * v) * sinf((v - s) * kTwoPi / period);
    }
    return powf(2.0f, -10.0f * v) * sinf((v - s) * kTwoPi / period) * 0.5f + 1.0f;
}

float backEaseIn(float time)
{
    // Negative until time passes about 0.63, which is the pull back: time 0.5 gives about -0.088.
    return time * time * ((kBackOvershoot + 1.0f) * time - kBackOvershoot);
}

float backEaseOut(float time)
{
    time -= 1.0f;
    return time * time * ((kBackOvershoot + 1.0f) * time + kBackOvershoot) + 1.0f;
}

float backEaseInOut(float time)
{
    float u = time * 2.0f;
    if (u < 1.0f) {
        // Time 0.25 gives u = 0.5 and about -0.1.
        return (u * u * ((kBackInOutOvershoot + 1.0f) * u - kBackInOutOvershoot)) / 2.0f;
    }
    u -= 2.0f;
    return (u * u * ((kBackInOutOvershoot + 1.0f) * u + kBackInOutOvershoot)) / 2.0f + 1.0f;
}

// Four parabolas of equal steepness. Each later one is centred by the subtraction and raised by
// its constant, so neighbours meet at 1 and the dips get shallower: 0.75, 0.9375, 0.984375.
float bounceTime(float time)
{
    const double wide = time;
    if (wide < 1.0 / 2.75) {
        return kBounceFactor * time * time;
    }
    if (wide < 2.0 / 2.75) {
        time -= 1.5f / 2.75f;
        return kBounceFactor * time * time + 0.75f;
    }
    if (wide < 2.5 / 2.75) {
        time -= 2.25f / 2.75f;
        return kBounceFactor * time * time + 0.9375f;
    }
    time -= 2.625f / 2.75f;
    return kBounceFactor * time * time + 0.984375f;
}

float bounceEaseIn(float time)
{
    // The bounce flipped in both time and value, so the small bounces come first.
    return 1.0f - bounceTime(1.0f - time);
}

float bounceEaseOut(float time)
{
    return bounceTime(time);
}

float bounceEaseInOut(float time)
{
    if (time < 0.5f) {
        // Time 0.25 gives (1 - 0.765625) * 0.5, about 0.117.
        return (1.0f - bounceTime(1.0f - time * 2.0f)) * 0.5f;
    }
    return bounceTime(time * 2.0f - 1.0f) * 0.5f + 0.5f;
}

float customEase(float time, const float* params, int paramCount)
{
    if (!params || paramCount < kCustomEaseParamCount) {
        return time;
    }
    const float q = 1.0f - time;
    // A cubic Bezier over the odd elements, evaluated straight at time: time 0 yields params[1]
    // and time 1 yields params[7], so these need 0 and 1 for a full tween.
    return params[1] * q * q * q + 3.0f * params[3] * time * q * q + 3.0f * params[5] * time * time * q
        + params[7] * time * time * time;
}

float easeIn(float time, float rate)
{
    // A negative time with a fractional rate yields NaN.
    return powf(time, rate);
}

float easeOut(float time, float rate)
{
    // The inverse of easeIn for the same rate: 0.25 with rate 2 gives 0.5. A rate of 0 has no
    // usable exponent.
    return powf(time, 1.0f / rate);
}

float bezierValue(float a, float b, float c, float d, float t)
{
    // At t = 0.5 the weights of a, b, c and d are 1/8, 3/8, 3/8 and 1/8.
    return powf(1.0f - t, 3.0f) * a + 3.0f * t * (1.0f - t) * (1.0f - t) * b + 3.0f * t * t * (1.0f - t) * c
        + powf(t, 3.0f) * d;
}

} // namespace EasingCurves
} // namespace engine
