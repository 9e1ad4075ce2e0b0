/*
 * Exercises the small vector, size, rectangle, colour and blend value types by building them from
 * literals, calling one operation and comparing the result with a hand-computed value. The tests
 * share no state and can run in any order, though inside a test a value is often changed step by
 * step, so later expectations rest on earlier calls. Checks with many inputs loop over a local
 * case table and stream the failing input or name into the message. Results that float cannot hold
 * exactly use a tolerant comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/BlendFunc.h"
#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"
#include "engine/core/Color4F.h"
#include "engine/core/EmptyString.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"

using engine::Color3B;
using engine::Color4B;
using engine::Color4F;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::Vec3;

namespace {

TEST(Vec2Test, ArithmeticInPlace)
{
    // Every call changes v itself, so each expectation builds on the one before: (1,2) plus (3,4)
    // is (4,6), minus (1,1) is (3,5), doubled is (6,10). These numbers are exact in float, so no
    // rounding enters.
    Vec2 v(1.0f, 2.0f);
    v.add(Vec2(3.0f, 4.0f));
    EXPECT_EQ(v, Vec2(4.0f, 6.0f));
    v.subtract(Vec2(1.0f, 1.0f));
    EXPECT_EQ(v, Vec2(3.0f, 5.0f));
    v.scale(2.0f);
    EXPECT_EQ(v, Vec2(6.0f, 10.0f));
    v.negate();
    EXPECT_EQ(v, Vec2(-6.0f, -10.0f));
    v.set(0.5f, 0.25f);
    EXPECT_EQ(v, Vec2(0.5f, 0.25f));
}

TEST(Vec2Test, LengthAndNormalising)
{
    EXPECT_FLOAT_EQ(Vec2(3.0f, 4.0f).getLength(), 5.0f);
    const Vec2 unit = Vec2(3.0f, 4.0f).getNormalized();
    // 3/5 and 4/5 have no exact binary form, hence the comparison that allows a few units in the
    // last place.
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.y, 0.8f);
    // A zero vector has no direction; dividing by its length would give NaN, so zero must come
    // back.
    EXPECT_EQ(Vec2(0.0f, 0.0f).getNormalized(), Vec2::ZERO);
    EXPECT_EQ(Vec2(1.0f, 0.0f).getNormalized(), Vec2(1.0f, 0.0f));
    // Too short to normalise (its length is below 2e-37): returned unchanged.
    const Vec2 tiny(1e-38f, 0.0f);
    EXPECT_EQ(tiny.getNormalized(), tiny);
}

TEST(Vec2Test, EqualsIsStrictWithinFloatEpsilon)
{
    // Float epsilon is about 1.19e-7. Adding 1e-8 to 1.0f rounds back to exactly 1.0f, while 1e-6
    // and two epsilons leave a real difference above the limit. Both coordinates are tried, so a
    // check of x alone would not pass.
    struct Case {
        Vec2 other;
        bool equal;
    } const cases[] = {
        {Vec2(1.0f, 1.0f), true},
        {Vec2(1.0f + 1e-8f, 1.0f), true},
        {Vec2(1.0f + 1e-6f, 1.0f), false},
        {Vec2(1.0f, 1.0f - 1e-6f), false},
        {Vec2(1.0f, 1.0f + 2 * std::numeric_limits<float>::epsilon()), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vec2(1.0f, 1.0f).equals(c.other), c.equal) << c.other.x << ", " << c.other.y;
    }
}

TEST(Vec3Test, DotCrossSubtractNormalize)
{
    const Vec3 a(1.0f, 2.0f, 3.0f);
    const Vec3 b(4.0f, 5.0f, 6.0f);
    // 1*4 + 2*5 + 3*6 = 32.
    EXPECT_FLOAT_EQ(Vec3::dot(a, b), 32.0f);
    Vec3 c;
    // The components are 2*6-3*5 = -3, 3*4-1*6 = 6 and 1*5-2*4 = -3; swapping the operands would
    // flip the signs.
    Vec3::cross(a, b, &c);
    EXPECT_EQ(c, Vec3(-3.0f, 6.0f, -3.0f));
    // Destination aliasing an operand still gets the full cross product.
    Vec3 x(1.0f, 0.0f, 0.0f);
    // The z result is 1*1 - 0*0. Had the new x component, 0, been stored before z was computed, z
    // would come out as 0.
    Vec3::cross(x, Vec3(0.0f, 1.0f, 0.0f), &x);
    EXPECT_EQ(x, Vec3(0.0f, 0.0f, 1.0f));
    // The first operand is the one subtracted from: 4-1, 5-2 and 6-3 are each 3.
    Vec3::subtract(b, a, &c);
    EXPECT_EQ(c, Vec3(3.0f, 3.0f, 3.0f));

    Vec3 v(0.0f, 3.0f, 4.0f);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    Vec3 zero;
    // Normalising in place must leave a zero vector as it is, not fill it with NaN.
    zero.normalize();
    EXPECT_EQ(zero, Vec3());
}

TEST(SizeTest, OperatorsAndEquals)
{
    const Size a(10.0f, 20.0f);
    const Size b(1.0f, 2.0f);
    EXPECT_TRUE((a + b).equals(Size(11.0f, 22.0f)));
    EXPECT_TRUE((a - b).equals(Size(9.0f, 18.0f)));
    EXPECT_TRUE((a * 0.5f).equals(Size(5.0f, 10.0f)));
    EXPECT_TRUE((a / 4.0f).equals(Size(2.5f, 5.0f)));
    // Division is not guarded: 10 / 0.0f follows IEEE rules and gives infinity.
    EXPECT_TRUE(std::isinf((a / 0.0f).width));
    EXPECT_TRUE(Size(1.0f, 1.0f).equals(Size(1.0f + 1e-8f, 1.0f)));
    EXPECT_FALSE(Size(1.0f, 1.0f).equals(Size(1.0f, 1.0f + 1e-6f)));
    Size c;
    c.setSize(3.0f, 4.0f);
    EXPECT_TRUE(c.equals(Size(3.0f, 4.0f)));
    EXPECT_TRUE(Size().equals(Size::ZERO));
}

TEST(RectTest, EdgesAndEquals)
{
    Rect r(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(r.getMinX(), 1.0f);
    // The far edges are origin plus extent: 1+3 = 4 here and 2+4 = 6 for y.
    EXPECT_EQ(r.getMaxX(), 4.0f);
    EXPECT_EQ(r.getMinY(), 2.0f);
    EXPECT_EQ(r.getMaxY(), 6.0f);
    EXPECT_TRUE(r.equals(Rect(1.0f, 2.0f + 1e-8f, 3.0f, 4.0f)));
    // Floats near 4 are about 4.8e-7 apart, so adding 1e-5 survives rounding and lies well beyond
    // epsilon.
    EXPECT_FALSE(r.equals(Rect(1.0f, 2.0f, 3.0f, 4.0f + 1e-5f)));
    r.setRect(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(r.equals(Rect::ZERO));
}

TEST(RectTest, ContainsPointIncludesAllEdges)
{
    // The range is closed at both ends, so a point on a border shared by two rectangles belongs to
    // both.
    const Rect r(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case {
        Vec2 point;
        bool inside;
    } const cases[] = {
        {Vec2(0.0f, 0.0f), true},
        {Vec2(10.0f, 10.0f), true},
        {Vec2(10.0f, 0.0f), true},
        {Vec2(0.0f, 10.0f), true},
        {Vec2(5.0f, 5.0f), true},
        {Vec2(10.001f, 5.0f), false},
        {Vec2(-0.001f, 5.0f), false},
        {Vec2(5.0f, 10.001f), false},
        {Vec2(5.0f, -0.001f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
}

TEST(ColorTest, Conversions)
{
    // Channels are scaled by 255 and truncated, not rounded: 0.5 gives 127.5 and so 127.
    EXPECT_EQ(Color4B(Color4F(1.0f, 0.5f, 0.0f, 1.0f)), Color4B(255, 127, 0, 255));
    // 0.999 gives 254.7 and so 254, 0.0039 gives 0.99 and so 0, 0.004 gives 1.02 and so 1.
    EXPECT_EQ(Color4B(Color4F(0.999f, 0.0039f, 0.004f, 0.5f)), Color4B(254, 0, 1, 127));
    // Out-of-range and NaN channels clamp instead of wrapping.
    EXPECT_EQ(Color4B(Color4F(2.0f, -1.0f, std::nanf(""), 1.0001f)), Color4B(255, 0, 0, 255));
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color3B(), Color3B(0, 0, 0));
    // The default has alpha 0, so it is transparent and not the same as opaque black.
    EXPECT_EQ(Color4B(), Color4B(0, 0, 0, 0));
    EXPECT_EQ(Color4F(), Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(ColorTest, Color3BAndColor4BDifferUnlessOpaqueAndSameChannels)
{
    // A three-channel colour compares as if its alpha were 255, so 254 is enough to make the two
    // differ.
    EXPECT_TRUE(Color3B(255, 0, 0) != Color4B(255, 0, 0, 254));
    EXPECT_FALSE(Color3B(255, 0, 0) != Color4B(255, 0, 0, 255));
    EXPECT_TRUE(Color3B(255, 0, 0) != Color4B(255, 1, 0, 255));
    EXPECT_TRUE(Color4B(255, 0, 0, 0) != Color3B(255, 0, 0));
}

TEST(ColorTest, PresetsAgreeAcrossTypes)
{
    struct Case {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F f;
        Color3B expected;
    } const cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.c3, c.expected) << c.name;
        // Equality across the types needs alpha 255, so this also shows that the byte preset is
        // opaque.
        EXPECT_TRUE(c.c3 == c.c4) << c.name;
        EXPECT_EQ(c.f.a, 1.0f) << c.name;
        // The float presets convert to the byte ones (GRAY 0.65 gives 165, one below).
        const Color4B converted(c.f);
        EXPECT_NEAR(converted.r, c.expected.r, 1) << c.name;
        EXPECT_NEAR(converted.g, c.expected.g, 1) << c.name;
        EXPECT_NEAR(converted.b, c.expected.b, 1) << c.name;
    }
}

TEST(BlendFuncTest, Presets)
{
    // The extra parentheses keep the comma inside the braces from splitting the macro argument.
    EXPECT_EQ(engine::BlendFunc::NO_BLEND, (engine::BlendFunc{GL_ONE, GL_ZERO}));
    EXPECT_EQ(engine::BlendFunc::PREMULTIPLIED_ALPHA, (engine::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(engine::BlendFunc::STRAIGHT_ALPHA, (engine::BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(engine::BlendFunc::ADDITIVE, (engine::BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    static_assert(engine::BlendFunc::NO_BLEND.src == GL_ONE, "presets are compile-time constants");
    EXPECT_TRUE(engine::emptyString.empty());
}

} // namespace
