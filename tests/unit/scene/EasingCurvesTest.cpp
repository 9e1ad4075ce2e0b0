/*
 * Checks the easing functions as plain mathematics, without any action. Some tests go through
 * tweenTo(), which picks a curve by an integer type and takes optional parameters, and others call
 * the curve functions directly. Fixed values pin down single curves, while sampled checks cover
 * end points, mirroring between In and Out curves, symmetry and finite results. Exact comparisons
 * are used where a result must not drift at all, and small tolerances elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/EasingCurves.h"

namespace {

using namespace engine::EasingCurves;

// Passing no parameters makes type -1 the identity and lets the elastic types use their default
// periods.
float tween(float t, int type)
{
    return tweenTo(t, type, nullptr, 0);
}

struct CurveCase {
    int type;
    float time;
    float expected;
};

TEST(EasingCurves, ValuesByTweenType)
{
    // The in-out types have a sample in each half, because each half has its own formula: type 6
    // gives 2 * 0.25² = 0.125 and 1 - 2 * 0.25² = 0.875. Circular times are picked for round
    // roots: type 19 at 0.6 is 1 - sqrt(1 - 0.36) = 0.2. Types 16 and 18 do not meet 0 and 1 at
    // both ends; the 0.00048828125 of type 18 is 2 to the power of -11.
    const CurveCase cases[] = {
        {0, 0.3f, 0.3f},
        {-1, 0.3f, 0.3f},
        {1, 0.5f, 1.0f - std::cos(static_cast<float>(M_PI) / 4.0f)},
        {2, 0.5f, std::sin(static_cast<float>(M_PI) / 4.0f)},
        {3, 0.5f, 0.5f},
        {4, 0.5f, 0.25f},
        {5, 0.5f, 0.75f},
        {6, 0.25f, 0.125f},
        {6, 0.75f, 0.875f},
        {7, 0.5f, 0.125f},
        {8, 0.5f, 0.875f},
        {9, 0.25f, 0.0625f},
        {9, 0.75f, 0.9375f},
        {10, 0.5f, 0.0625f},
        {11, 0.5f, 0.9375f},
        {12, 0.25f, 0.03125f},
        {12, 0.75f, 0.96875f},
        {13, 0.5f, 0.03125f},
        {14, 0.5f, 0.96875f},
        {15, 0.25f, 0.015625f},
        {15, 0.75f, 0.984375f},
        {16, 0.0f, 0.0f},
        {16, 1.0f, 0.999f},
        {17, 0.0f, 0.0f},
        {17, 1.0f, 1.0f},
        {18, 0.0f, 0.00048828125f},
        {18, 1.0f, 0.99951171875f},
        {19, 0.6f, 0.2f},
        {20, 0.4f, 0.8f},
        {21, 0.3f, 0.1f},
        {21, 0.7f, 0.9f},
        {25, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {28, 0.5f, 0.234375f},
        {29, 0.25f, 0.47265625f},
        {29, 0.5f, 0.765625f},
        {29, 0.75f, 0.97265625f},
        {29, 1.0f, 1.0f},
        // Unknown numbers fall back to sine in-out.
        {31, 0.5f, 0.5f},
        {-2, 0.25f, -0.5f * (std::cos(static_cast<float>(M_PI) / 4.0f) - 1.0f)},
        {10000, 0.25f, -0.5f * (std::cos(static_cast<float>(M_PI) / 4.0f) - 1.0f)},
    };
    for (const CurveCase& c : cases) {
        EXPECT_NEAR(tween(c.time, c.type), c.expected, 2e-6f) << "type " << c.type << " at " << c.time;
    }
}

TEST(EasingCurves, BounceProfileIsExactAtQuarterPoints)
{
    // These fractions are exactly representable in binary, so the comparison needs no tolerance.
    // The last check is the mirrored profile: 1 - 0.765625 = 0.234375.
    EXPECT_EQ(bounceTime(0.25f), 0.47265625f);
    EXPECT_EQ(bounceTime(0.5f), 0.765625f);
    EXPECT_EQ(bounceTime(0.75f), 0.97265625f);
    EXPECT_EQ(bounceTime(1.0f), 1.0f);
    EXPECT_EQ(bounceEaseIn(0.5f), 0.234375f);
}

TEST(EasingCurves, EveryCurveStartsAtZeroAndEndsAtOneExceptTheExponentialIns)
{
    for (int type = -1; type <= 30; ++type) {
        // Type 16 ends at 0.999, and type 18 misses both ends by about 0.0005, so neither would
        // pass the tolerance below.
        if (type == 16 || type == 18) {
            continue;
        }
        EXPECT_NEAR(tween(0.0f, type), 0.0f, 1e-6f) << "type " << type;
        EXPECT_NEAR(tween(1.0f, type), 1.0f, 1e-6f) << "type " << type;
    }
    EXPECT_EQ(expoEaseIn(0.0f), 0.0f);
    EXPECT_EQ(expoEaseOut(1.0f), 1.0f);
}

TEST(EasingCurves, OutCurvesMirrorTheirInCurves)
{
    struct Pair {
        const char* name;
        float (*in)(float);
        float (*out)(float);
    };
    // The exponential pair is not listed because it is no exact mirror: the In curve ends at
    // 0.999, while the Out curve starts at 0. The elastic curves take a period as well and do not
    // fit the pointer type.
    const Pair pairs[] = {
        {"sine", sineEaseIn, sineEaseOut},
        {"quadratic", quadraticIn, quadraticOut},
        {"cubic", cubicEaseIn, cubicEaseOut},
        {"quartic", quartEaseIn, quartEaseOut},
        {"quintic", quintEaseIn, quintEaseOut},
        {"circular", circEaseIn, circEaseOut},
        {"back", backEaseIn, backEaseOut},
        {"bounce", bounceEaseIn, bounceEaseOut},
    };
    for (const Pair& pair : pairs) {
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            EXPECT_NEAR(pair.out(t), 1.0f - pair.in(1.0f - t), 1e-5f) << pair.name << " at " << t;
        }
    }
}

TEST(EasingCurves, InOutCurvesArePointSymmetricAroundTheMiddle)
{
    for (int type : {3, 6, 9, 12, 15, 21, 27, 30}) {
        for (float t = 0.05f; t < 0.5f; t += 0.1f) {
            // Point symmetry means f(t) + f(1 - t) = 1. For type 6 at 0.25 the two values are
            // 0.125 and 0.875.
            EXPECT_NEAR(tween(t, type) + tween(1.0f - t, type), 1.0f, 1e-5f) << "type " << type << " at " << t;
        }
    }
}

TEST(EasingCurves, BackCurvesOvershoot)
{
    // The In curve is t²(2.70158t - 1.70158), which is negative until t reaches about 0.63. At 0.3
    // it is about -0.08, and the Out curve at 0.7 mirrors that to about 1.08.
    EXPECT_LT(backEaseIn(0.3f), 0.0f);
    EXPECT_GT(backEaseIn(0.7f), 0.0f);
    EXPECT_GT(backEaseOut(0.7f), 1.0f);
    EXPECT_EQ(backEaseIn(0.0f), 0.0f);
    EXPECT_EQ(backEaseOut(1.0f), 1.0f);
}

TEST(EasingCurves, ElasticIsExactAtTheEndsAndNeverNaN)
{
    // The zero at the end of the list is the case that would divide by zero if it were used as
    // given.
    for (float period : {0.3f, 0.45f, 1.0f, 0.0f}) {
        for (auto* curve : {elasticEaseIn, elasticEaseOut, elasticEaseInOut}) {
            EXPECT_EQ(curve(0.0f, period), 0.0f);
            EXPECT_EQ(curve(1.0f, period), 1.0f);
            for (float t = 0.05f; t < 1.0f; t += 0.1f) {
                EXPECT_TRUE(std::isfinite(curve(t, period))) << "period " << period << " at " << t;
            }
        }
    }
    // A zero period falls back to the default one, not to a division by zero.
    EXPECT_EQ(elasticEaseOut(0.4f, 0.0f), elasticEaseOut(0.4f, 0.3f));
    // The in-out curve has a longer default. The odd digits are what 0.3f * 1.5f gives in float,
    // one step above 0.45f, and the comparison is exact.
    EXPECT_EQ(elasticEaseInOut(0.4f, 0.0f), elasticEaseInOut(0.4f, 0.45000002f));
    const float period = 0.6f;
    // Through tweenTo() the period travels as the first element of the parameter array; without an
    // array the default of 0.3 applies.
    EXPECT_EQ(tweenTo(0.4f, 23, &period, 1), elasticEaseOut(0.4f, 0.6f));
    EXPECT_EQ(tweenTo(0.4f, 23, nullptr, 0), elasticEaseOut(0.4f, 0.3f));
}

TEST(EasingCurves, CustomCubicNeedsAllEightParameters)
{
    // The values are four x, y pairs. The x values are zero and the y values are 0, 0, 1, 1, so
    // the expected cubic shows that the result is built from the y values. At 0.25 it is 0.15625.
    const float params[8] = {0, 0, 0, 0, 0, 1, 0, 1};
    for (float t : {0.25f, 0.5f, 0.75f}) {
        EXPECT_NEAR(tweenTo(t, -1, params, 8), 3 * t * t * (1 - t) + t * t * t, 1e-6f);
    }
    EXPECT_EQ(tweenTo(0.5f, -1, params, 8), 0.5f);
    // Too few parameters: identity, and nothing past the given four is read.
    const float few[4] = {9, 9, 9, 9};
    // The nines would push the result far away from 0.3 if they took part in it.
    EXPECT_EQ(tweenTo(0.3f, -1, few, 4), 0.3f);
}

TEST(EasingCurves, RateAndBezierFormulas)
{
    EXPECT_FLOAT_EQ(easeIn(0.5f, 2.0f), 0.25f);
    EXPECT_FLOAT_EQ(easeOut(0.25f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(bezierValue(0, 0, 1, 1, 0.5f), 0.5f);
    // The outer terms vanish, and the two middle ones each give 3 * 0.5³ * 100 = 37.5.
    EXPECT_FLOAT_EQ(bezierValue(0, 100, 100, 0, 0.5f), 75.0f);
    // At either end the result must be the end value itself, untouched by the inner control
    // values.
    EXPECT_EQ(bezierValue(2, 5, 7, 9, 0.0f), 2.0f);
    EXPECT_EQ(bezierValue(2, 5, 7, 9, 1.0f), 9.0f);
}

} // namespace
