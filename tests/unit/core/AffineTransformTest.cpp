/*
 * Pins down the conventions of the 2D transform functions with small cases that can be worked out
 * by hand. Points are mapped first, and the tests of combining, bounding and inverting then use
 * that mapping to judge their results. The six numbers are a, b, c, d, tx, ty, with x' = a*x + c*y
 * + tx and y' = b*x + d*y + ty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/AffineTransform.h"

using engine::AffineTransform;
using engine::Mat4;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;

// The tolerance is needed for rotations: kPi / 2 is rounded, so its cosine is tiny but not zero.
void expectPointNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void expectRectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-5f)
{
    expectPointNear(actual.origin, expected.origin, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

// A positive angle turns the x axis towards the y axis: 90 degrees take (1, 0) to (0, 1).
AffineTransform rotation(float angle)
{
    return engine::rotateAffineTransform(AffineTransform::IDENTITY, angle);
}

TEST(AffineTransformTest, PointMapping)
{
    const AffineTransform t(2, 1, -1, 3, 10, 20);
    expectPointNear(engine::applyAffineTransformToPoint(Vec2(1, 2), t), Vec2(2 - 2 + 10, 1 + 6 + 20));
    // Evaluated in double: a large translation does not swallow the small terms early.
    const AffineTransform far(1, 0, 0, 1, 16777216.0f, 0);
    // From 2^24 on, floats are 2 apart. 16777217 and 16777219 both lie halfway between neighbours
    // and round to the one with the even mantissa, 16777216 and 16777220.
    EXPECT_EQ(engine::applyAffineTransformToPoint(Vec2(1.0f, 0), far).x, 16777216.0f);
    EXPECT_EQ(engine::applyAffineTransformToPoint(Vec2(3.0f, 0), far).x, 16777220.0f);
}

TEST(AffineTransformTest, ConcatTranslateRotate)
{
    const AffineTransform shift(1, 0, 0, 1, 5, 0);
    // Translation first, then the rotation by 90 degrees.
    const AffineTransform both = engine::concatAffineTransforms(shift, rotation(kPi / 2));
    // The first argument acts first: (0, 0) moves to (5, 0), which turns to (0, 5).
    expectPointNear(engine::applyAffineTransformToPoint(Vec2(0, 0), both), Vec2(0, 5));
    // The other order rotates first.
    const AffineTransform other = engine::concatAffineTransforms(rotation(kPi / 2), shift);
    expectPointNear(engine::applyAffineTransformToPoint(Vec2(1, 0), other), Vec2(5, 1));

    // translateAffineTransform applies the translation in the transform's own space.
    const AffineTransform scaled(2, 0, 0, 3, 1, 1);
    const AffineTransform moved = engine::translateAffineTransform(scaled, 10, 10);
    // The shift is scaled too: 2 * 10 + 1 = 21 and 3 * 10 + 1 = 31.
    EXPECT_EQ(moved, AffineTransform(2, 0, 0, 3, 21, 31));
    expectPointNear(engine::applyAffineTransformToPoint(Vec2(0, 0), moved),
        engine::applyAffineTransformToPoint(Vec2(10, 10), scaled));

    // rotateAffineTransform likewise rotates before the existing transform.
    const AffineTransform rotated = engine::rotateAffineTransform(scaled, kPi / 2);
    // (1, 0) turns to (0, 1), then scales and shifts to (1, 4).
    expectPointNear(engine::applyAffineTransformToPoint(Vec2(1, 0), rotated), Vec2(1, 4));
}

TEST(AffineTransformTest, BoundingRectangles)
{
    expectRectNear(engine::applyAffineTransformToRect(Rect(0, 0, 10, 20), rotation(kPi / 2)), Rect(-20, 0, 20, 10));
    // Mirroring swaps left and right, yet the result keeps a positive size: x from 1 to 4 becomes
    // -4 to -1, and y from 2 to 6 becomes 5 to 13.
    expectRectNear(engine::applyAffineTransformToRect(Rect(1, 2, 3, 4), AffineTransform(-1, 0, 0, 2, 0, 1)),
        Rect(-4, 5, 3, 8));

    Mat4 matrix;
    Mat4::createRotationX(0.0f, &matrix);
    matrix.m[0] = -1.0f;
    matrix.translate(0, 0, 5); // z plays no part in the 2D result
    // Element 13 is the y translation, as the matrix is stored by columns, so y = 2 ends at 9.
    matrix.m[13] = 7.0f;
    expectRectNear(engine::applyMatrixToRect(Rect(1, 2, 3, 4), matrix), Rect(-4, 9, 3, 4));
    expectPointNear(engine::applyMatrixToPoint(Vec2(1, 2), matrix), Vec2(-1, 9));
}

TEST(AffineTransformTest, InvertAndSingular)
{
    const AffineTransform t = engine::concatAffineTransforms(rotation(0.3f), AffineTransform(2, 0, 0, 0.5f, 7, -3));
    const AffineTransform inverse = engine::invertAffineTransform(t);
    const Vec2 p(3, -4);
    // Looser than the default because rounding adds up over two mappings and the inversion.
    expectPointNear(engine::applyAffineTransformToPoint(engine::applyAffineTransformToPoint(p, t), inverse), p, 1e-4f);

    // A node scaled to zero, as a pop-in animation starts: returned unchanged, no inf/NaN.
    const AffineTransform cases[] = {
        AffineTransform(0, 0, 0, 0, 5, 6),
        AffineTransform(1, 2, 2, 4, 0, 0),
        AffineTransform(0, 0, 0, 1, 1, 1),
        AffineTransform(NAN, 0, 0, 1, 0, 0),
    };
    // The second case has no zero entry, but 1 * 4 - 2 * 2 = 0. The last has a NaN determinant,
    // which a plain comparison with zero would let through.
    for (const AffineTransform& singular : cases) {
        const AffineTransform result = engine::invertAffineTransform(singular);
        // Compared as bytes because NaN is not equal to itself.
        EXPECT_EQ(std::memcmp(&result, &singular, sizeof(result)), 0);
    }
}

TEST(AffineTransformTest, FromMatrix)
{
    Mat4 matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The matrix constructor takes its values row by row; the third row and column and the last
    // row are dropped, leaving 4 and 8 as the translation.
    EXPECT_EQ(engine::matrixToAffineTransform(matrix), AffineTransform(1, 5, 2, 6, 4, 8));
}

} // namespace
