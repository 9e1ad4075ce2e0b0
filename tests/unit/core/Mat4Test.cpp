/*
 * Checks the 4x4 float matrix used for node transforms and cameras: storage order, multiplication,
 * inversion, projections, view matrices and rotations. Vectors are columns multiplied from the
 * right, so in A * B the right-hand matrix acts first. Results are compared with hand-worked
 * points, with a plain reference product or with the identity. Random matrices come from
 * generators with fixed seeds, which makes a failing sample repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/core/Mat4.h"

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kPi = 3.14159265358979f;

// Compares element by element and names the index on failure; in this layout index i lies in
// column i / 4, row i % 4.
void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

void expectVec3Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Takes the generator by reference so that successive calls continue its sequence and give
// different matrices.
Mat4 randomMatrix(std::mt19937& generator)
{
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    float elements[16];
    for (float& element : elements) {
        element = value(generator);
    }
    return Mat4(elements);
}

TEST(Mat4Test, StorageIsColumnMajor)
{
    // The sixteen-value constructor reads row by row, while m holds columns. The second value
    // stored is therefore 5, the start of the second row. The constructor from an array takes
    // storage order as it is.
    const Mat4 rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    EXPECT_EQ(std::memcmp(rows.m, expected, sizeof(expected)), 0);
    EXPECT_EQ(Mat4(expected), rows);
    EXPECT_EQ(Mat4(), Mat4::IDENTITY);
    EXPECT_EQ(Mat4::IDENTITY, Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST(Mat4Test, TranslateAndTransform)
{
    Mat4 t;
    t.translate(10, 20, 30);
    EXPECT_EQ(t.m[12], 10.0f);
    EXPECT_EQ(t.m[13], 20.0f);
    EXPECT_EQ(t.m[14], 30.0f);
    Vec3 p(1, 2, 3);
    t.transformPoint(&p);
    EXPECT_EQ(p, Vec3(11, 22, 33));

    // A vector (w = 0) ignores the translation; a Vec4 goes through whole.
    Vec3 direction;
    t.transformVector(1, 2, 3, 0, &direction);
    EXPECT_EQ(direction, Vec3(1, 2, 3));
    // Here w = 2 doubles the translation: x = 1 + 2 * 10 = 21, y = 2 + 2 * 20 = 42, z = 3 + 2 * 30
    // = 63.
    Vec4 v(1, 2, 3, 2);
    t.transformVector(&v);
    EXPECT_EQ(v.x, 21.0f);
    EXPECT_EQ(v.y, 42.0f);
    EXPECT_EQ(v.z, 63.0f);
    EXPECT_EQ(v.w, 2.0f);

    // translate multiplies on the right: the translation is scaled by what is there.
    Mat4 scaled(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    scaled.translate(1, 1, 1);
    Vec3 origin;
    // The origin first moves to (1, 1, 1) and is then scaled to (2, 3, 4). Source and destination
    // are the same vector, so the input must be read before anything is written.
    scaled.transformPoint(origin, &origin);
    EXPECT_EQ(origin, Vec3(2, 3, 4));
}

// Products of affine matrices (bottom row 0 0 0 1, as every 2D node's) take a shorter
// path; they must equal the full row-by-column sums, and mixed products too.
TEST(Mat4Test, AffineProductsMatchTheFullProduct)
{
    // The reference result: element (row, column) is the sum over k of a(row, k) * b(k, column),
    // with each element found at column * 4 + row.
    const auto fullProduct = [](const Mat4& a, const Mat4& b) {
        Mat4 result;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    sum += a.m[k * 4 + row] * b.m[column * 4 + k];
                }
                result.m[column * 4 + row] = sum;
            }
        }
        return result;
    };
    // In column order the bottom row sits at 3, 7, 11 and 15, so these four writes make any matrix
    // affine.
    const auto affine = [](Mat4 matrix) {
        matrix.m[3] = 0.0f;
        matrix.m[7] = 0.0f;
        matrix.m[11] = 0.0f;
        matrix.m[15] = 1.0f;
        return matrix;
    };
    std::mt19937 generator(11);
    for (int i = 0; i < 20; ++i) {
        const Mat4 a = affine(randomMatrix(generator));
        const Mat4 b = affine(randomMatrix(generator));
        const Mat4 projective = randomMatrix(generator);
        EXPECT_EQ(a * b, fullProduct(a, b));
        // With one affine factor the bottom row of the product can't be assumed to be 0 0 0 1. The
        // shorter path must apply only when both factors qualify.
        EXPECT_EQ(a * projective, fullProduct(a, projective));
        EXPECT_EQ(projective * b, fullProduct(projective, b));
    }
    Mat4 translation;
    translation.translate(3, 4, 5);
    Vec3 origin(0, 0, 0);
    (translation * translation).transformPoint(&origin);
    expectVec3Near(origin, Vec3(6, 8, 10));
}

TEST(Mat4Test, MultiplyOrderAndAliasing)
{
    Mat4 translation;
    translation.translate(5, 0, 0);
    Mat4 rotation;
    Mat4::createRotationX(kPi / 2, &rotation);

    // (T * R) p rotates first, then translates.
    Vec3 p(0, 1, 0);
    (translation * rotation).transformPoint(&p);
    expectVec3Near(p, Vec3(5, 0, 1));

    std::mt19937 generator(7);
    const Mat4 a = randomMatrix(generator);
    const Mat4 b = randomMatrix(generator);
    const Mat4 product = a * b;
    Mat4 left = a;
    // The destination is the left factor here, then the right one, then both. Each product has to
    // be complete before it is stored, or later sums would read elements already overwritten.
    Mat4::multiply(left, b, &left);
    EXPECT_EQ(left, product);
    Mat4 right = b;
    Mat4::multiply(a, right, &right);
    EXPECT_EQ(right, product);
    Mat4 square = a;
    Mat4::multiply(square, square, &square);
    EXPECT_EQ(square, a * a);
    Mat4 member = a;
    member.multiply(b);
    EXPECT_EQ(member, product);

    Mat4 halved;
    Mat4::multiply(a, 0.5f, &halved);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(halved.m[i], a.m[i] * 0.5f);
    }
}

TEST(Mat4Test, InverseOfRandomMatricesGivesIdentity)
{
    std::mt19937 generator(12345);
    for (int i = 0; i < 200; ++i) {
        const Mat4 original = randomMatrix(generator);
        Mat4 m = original;
        ASSERT_TRUE(m.inverse()) << "sample " << i;
        // Multiplies on both sides, since an inverse has to cancel from the left and from the
        // right.
        expectMatrixNear(original * m, Mat4::IDENTITY, 1e-4f);
        expectMatrixNear(m * original, Mat4::IDENTITY, 1e-4f);
    }
    // getInversed leaves the source alone.
    const Mat4 source = randomMatrix(generator);
    const Mat4 copy = source;
    expectMatrixNear(source * source.getInversed(), Mat4::IDENTITY, 1e-4f);
    EXPECT_EQ(source, copy);
}

TEST(Mat4Test, SingularMatrixIsLeftUnchanged)
{
    // None of these has an inverse. In the second, row two is twice row one: 2 4 6 8 against 1 2 3
    // 4.
    const Mat4 cases[] = {
        Mat4(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 12), // zero row
        Mat4(1, 2, 3, 4, 2, 4, 6, 8, 5, 6, 7, 8, 9, 10, 11, 13), // dependent rows
        Mat4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        Mat4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), // a node scaled to 0
        Mat4(NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
    };
    for (const Mat4& singular : cases) {
        Mat4 m = singular;
        EXPECT_FALSE(m.inverse());
        // Compares bytes because NaN is unequal to itself, so a comparison by value would fail on
        // the last case even when nothing changed.
        EXPECT_EQ(std::memcmp(m.m, singular.m, sizeof(m.m)), 0);
        const Mat4 copy = singular.getInversed();
        EXPECT_EQ(std::memcmp(copy.m, singular.m, sizeof(copy.m)), 0);
    }
    // Tiny but regular: still invertible.
    Mat4 small(1e-5f, 0, 0, 0, 0, 1e-5f, 0, 0, 0, 0, 1e-5f, 0, 0, 0, 0, 1);
    EXPECT_TRUE(small.inverse());
    EXPECT_NEAR(small.m[0], 1e5f, 1.0f);
}

TEST(Mat4Test, Orthographic)
{
    Mat4 projection;
    // Maps x from 0..850 and y from 0..510 to -1..1, so (425, 255) lands on 0, 0. The z axis is
    // flipped: with a range of -1024 to 1024, z = 1024 becomes -1.
    Mat4::createOrthographic(0, 850, 0, 510, -1024, 1024, &projection);
    struct Case {
        Vec3 in;
        Vec3 out;
    } const cases[] = {
        {Vec3(850, 510, 0), Vec3(1, 1, 0)},
        {Vec3(0, 0, 0), Vec3(-1, -1, 0)},
        {Vec3(425, 255, 0), Vec3(0, 0, 0)},
        {Vec3(0, 0, 1024), Vec3(-1, -1, -1)},
    };
    for (const Case& c : cases) {
        Vec3 p;
        projection.transformPoint(c.in, &p);
        expectVec3Near(p, c.out);
    }
    // Together with the zero at m[3] this keeps w at 1 in an orthographic projection, so no
    // division is needed.
    EXPECT_EQ(projection.m[15], 1.0f);
    EXPECT_EQ(projection.m[3], 0.0f);
}

TEST(Mat4Test, Perspective)
{
    Mat4 projection;
    Mat4::createPerspective(60, 850.0f / 510.0f, 10, 1000, &projection);
    // The field of view is vertical and gets halved: 1 / tan(30 degrees) is about 1.732, which
    // goes to m[5]. Dividing by the aspect ratio gives m[0], about 1.039.
    const float factor = 1.0f / std::tan(30.0f * kPi / 180.0f);
    EXPECT_NEAR(projection.m[5], factor, 1e-5f);
    EXPECT_NEAR(projection.m[0], factor * 510.0f / 850.0f, 1e-5f);
    // Puts -z into w, so a point at z = -10 has w = 10 and the later division shrinks distant
    // things.
    EXPECT_EQ(projection.m[11], -1.0f);
    EXPECT_EQ(projection.m[15], 0.0f);
    // Near and far planes map to -1 and 1 after the division by w.
    for (const auto& [z, ndc] : {std::pair{-10.0f, -1.0f}, std::pair{-1000.0f, 1.0f}}) {
        Vec4 v(0, 0, z, 1);
        projection.transformVector(&v);
        EXPECT_NEAR(v.z / v.w, ndc, 1e-4f);
    }

    // No tangent for 0 or 180 degrees (or any multiple): destination untouched.
    for (const float degrees : {0.0f, 180.0f, 360.0f, -180.0f}) {
        Mat4 untouched(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        const Mat4 before = untouched;
        Mat4::createPerspective(degrees, 1.5f, 1, 100, &untouched);
        EXPECT_EQ(untouched, before) << degrees;
    }
}

TEST(Mat4Test, LookAt)
{
    Mat4 view;
    // The Director's default camera: straight down the z axis onto the screen centre.
    Mat4::createLookAt(Vec3(425, 255, 500), Vec3(425, 255, 0), Vec3(0, 1, 0), &view);
    Vec3 p;
    view.transformPoint(Vec3(425, 255, 0), &p);
    // The eye stands at z = 500 and looks at z = 0, so the target ends up 500 units along -z, the
    // viewing direction in view space.
    expectVec3Near(p, Vec3(0, 0, -500));
    view.transformPoint(Vec3(435, 265, 0), &p);
    // An offset of 10 in x and y passes through unchanged, as the camera isn't turned.
    expectVec3Near(p, Vec3(10, 10, -500));

    // Looking along +x with an unnormalised up vector; the nine-float form agrees.
    Mat4 side;
    // The arguments are eye, target and up, three floats each. Up has length 5, yet distances must
    // not be scaled by it: a point 2 units ahead lands at z = -2.
    Mat4::createLookAt(0, 0, 0, 1, 0, 0, 0, 5, 0, &side);
    side.transformPoint(Vec3(2, 0, 0), &p);
    expectVec3Near(p, Vec3(0, 0, -2));
    side.transformPoint(Vec3(0, 0, 1), &p);
    // Facing +x with y up, the right-hand side is world +z, so that axis becomes view +x.
    expectVec3Near(p, Vec3(1, 0, 0));
}

TEST(Mat4Test, Rotations)
{
    Mat4 rx;
    // Angles are in radians and turn by the right-hand rule: a quarter turn about x takes +y to
    // +z, and one about y takes +z to +x.
    Mat4::createRotationX(kPi / 2, &rx);
    Vec3 p(0, 1, 0);
    rx.transformPoint(&p);
    expectVec3Near(p, Vec3(0, 0, 1));

    Mat4 ry;
    Mat4::createRotationY(kPi / 2, &ry);
    p = Vec3(0, 0, 1);
    ry.transformPoint(&p);
    expectVec3Near(p, Vec3(1, 0, 0));
}

} // namespace
