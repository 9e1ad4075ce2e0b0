/*
 * Builds view, projection and rotation matrices and multiplies, inverts and applies them, all on
 * the column-major array m. The builders write through a destination pointer, and
 * createPerspective may return without writing, so its caller needs a valid matrix there
 * beforehand. Matrix products go through one static multiply, which takes a shorter path when both
 * operands are affine. Results are gathered in locals before they are stored wherever the
 * destination may also be an input.
 */
#include "engine/core/Mat4.h"

#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Single-precision pi / 2, the period at which the perspective tangent blows up.
constexpr double kHalfPi = static_cast<double>(1.57079632679489661923f);
constexpr double kAngleTolerance = static_cast<double>(1e-6f);
constexpr float kDegreesToRadians = 0.017453292f;
// A determinant this close to zero counts as singular.
constexpr float kMinDeterminant = 2e-37f;

} // namespace

Mat4::Mat4(const float* columnMajor)
{
    std::memcpy(m, columnMajor, sizeof(m));
}

// The eye and target must differ and up must not be parallel to the line between them, or the
// cross products have no direction to give. The z axis points from the target back to the eye, so
// the view looks down negative z.
void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* destination)
{
    Vec3 upAxis(up);
    upAxis.normalize();

    Vec3 zAxis;
    Vec3::subtract(eye, target, &zAxis);
    zAxis.normalize();

    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();

    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    float* d = destination->m;
    // The axes fill the rows, not the columns: the transpose of a rotation is its inverse, which
    // takes world space to eye space. With the eye at (0, 0, 5), the target at the origin and y
    // up, d[14] is -5, so the origin lands five units ahead at z = -5.
    d[0] = xAxis.x;
    d[1] = yAxis.x;
    d[2] = zAxis.x;
    d[3] = 0.0f;
    d[4] = xAxis.y;
    d[5] = yAxis.y;
    d[6] = zAxis.y;
    d[7] = 0.0f;
    d[8] = xAxis.z;
    d[9] = yAxis.z;
    d[10] = zAxis.z;
    d[11] = 0.0f;
    d[12] = -Vec3::dot(xAxis, eye);
    d[13] = -Vec3::dot(yAxis, eye);
    d[14] = -Vec3::dot(zAxis, eye);
    d[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
    float upY, float upZ, Mat4* destination)
{
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), destination);
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* destination)
{
    const float theta = fieldOfView * kDegreesToRadians * 0.5f;
    const double halfAngle = theta;
    // The test is on half the field of view: 180 degrees gives pi / 2 and a remainder of 0, while
    // 90 degrees gives about 0.785 and passes.
    if (std::fabs(std::fmod(halfAngle, kHalfPi)) < kAngleTolerance) {
        return;
    }
    const float depthFactor = 1.0f / (zFar - zNear);
    const float tangent = static_cast<float>(std::tan(halfAngle));
    const float factor = 1.0f / tangent;

    float* d = destination->m;
    std::memset(d, 0, sizeof(destination->m));
    d[0] = factor * (1.0f / aspectRatio);
    d[5] = factor;
    // Together with d[11], which makes w equal to -z, these terms send z = -zNear to -1 and z =
    // -zFar to 1 after the divide by w. zNear and zFar must differ.
    d[10] = -(zNear + zFar) * depthFactor;
    d[11] = -1.0f;
    d[14] = zFar * -2.0f * zNear * depthFactor;
}

void Mat4::createOrthographic(float left, float right, float bottom, float top, float zNear, float zFar,
    Mat4* destination)
{
    float* d = destination->m;
    std::memset(d, 0, sizeof(destination->m));
    // Each pair of bounds must differ, as the difference is a divisor. With left 0 and right 960,
    // d[0] is 2 / 960 and d[12] is -1, so x = 0 maps to -1 and x = 960 to 1.
    d[0] = 2.0f / (right - left);
    d[5] = 2.0f / (top - bottom);
    d[10] = 2.0f / (zNear - zFar);
    d[12] = (left + right) / (left - right);
    d[13] = (top + bottom) / (bottom - top);
    d[14] = (zNear + zFar) / (zNear - zFar);
    d[15] = 1.0f;
}

// The angle is in radians; a positive quarter turn takes +y to +z.
void Mat4::createRotationX(float angle, Mat4* destination)
{
    *destination = IDENTITY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    destination->m[5] = c;
    destination->m[6] = s;
    destination->m[9] = -s;
    destination->m[10] = c;
}

// The angle is in radians; a positive quarter turn takes +z to +x, hence the minus sign on m[2]
// rather than on m[8].
void Mat4::createRotationY(float angle, Mat4* destination)
{
    *destination = IDENTITY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    destination->m[0] = c;
    destination->m[2] = -s;
    destination->m[8] = s;
    destination->m[10] = c;
}

bool Mat4::inverse()
{
    // The a terms are the 2 x 2 minors of the first two columns and the b terms those of the last
    // two; the determinant and every cofactor below are built from these twelve.
    const float a0 = m[0] * m[5] - m[1] * m[4];
    const float a1 = m[0] * m[6] - m[2] * m[4];
    const float a2 = m[0] * m[7] - m[3] * m[4];
    const float a3 = m[1] * m[6] - m[2] * m[5];
    const float a4 = m[1] * m[7] - m[3] * m[5];
    const float a5 = m[2] * m[7] - m[3] * m[6];
    const float b0 = m[8] * m[13] - m[9] * m[12];
    const float b1 = m[8] * m[14] - m[10] * m[12];
    const float b2 = m[8] * m[15] - m[11] * m[12];
    const float b3 = m[9] * m[14] - m[10] * m[13];
    const float b4 = m[9] * m[15] - m[11] * m[13];
    const float b5 = m[10] * m[15] - m[11] * m[14];

    const float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    // The negated test also refuses a NaN determinant.
    if (!(std::fabs(det) > kMinDeterminant)) {
        return false;
    }

    // Kept apart from m, whose elements are still read until the last cofactor is done.
    Mat4 adjugate;
    float* r = adjugate.m;
    r[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    r[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    r[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    r[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
    r[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    r[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    r[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    r[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
    r[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    r[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    r[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    r[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
    r[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    r[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    r[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    r[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;

    // The determinant limit keeps this reciprocal finite: 1 / 2e-37 is 5e36, within float range.
    multiply(adjugate, 1.0f / det, this);
    return true;
}

Mat4 Mat4::getInversed() const
{
    Mat4 result(*this);
    // The status is dropped, so a caller that must detect a singular matrix has to call inverse()
    // itself.
    result.inverse();
    return result;
}

void Mat4::multiply(const Mat4& matrix, float scalar, Mat4* destination)
{
    for (int i = 0; i < 16; ++i) {
        destination->m[i] = matrix.m[i] * scalar;
    }
}

namespace {

// The bottom row is (0, 0, 0, 1): no projection.
bool isAffine(const Mat4& matrix)
{
    // The comparisons are exact: a bottom row off by a rounding error takes the general product,
    // which is slower but handles it.
    return matrix.m[3] == 0.0f && matrix.m[7] == 0.0f && matrix.m[11] == 0.0f && matrix.m[15] == 1.0f;
}

// The product of two affine matrices: the terms the general product would add as zeros
// are left out, in the same order, so the result is the same.
void multiplyAffine(const Mat4& m1, const Mat4& m2, float* product)
{
    for (int column = 0; column < 4; ++column) {
        const float* right = &m2.m[column * 4];
        for (int row = 0; row < 3; ++row) {
            float sum = m1.m[row] * right[0] + m1.m[4 + row] * right[1] + m1.m[8 + row] * right[2];
            // Only the last column of m2 has a 1 at the bottom, so only it picks up the
            // translation of m1. If m1 moves x by 10 and m2 by 5, with no scaling or rotation, the
            // sum is 5 + 10 = 15.
            if (column == 3) {
                sum += m1.m[12 + row];
            }
            product[column * 4 + row] = sum;
        }
        product[column * 4 + 3] = column == 3 ? 1.0f : 0.0f;
    }
}

} // namespace

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* destination)
{
    // Into a temporary first: destination may be one of the operands.
    float product[16];
    if (isAffine(m1) && isAffine(m2)) {
        multiplyAffine(m1, m2, product);
        std::memcpy(destination->m, product, sizeof(product));
        return;
    }
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Stepping k walks along a row of m1 and down a column of m2.
                sum += m1.m[k * 4 + row] * m2.m[column * 4 + k];
            }
            product[column * 4 + row] = sum;
        }
    }
    std::memcpy(destination->m, product, sizeof(product));
}

void Mat4::multiply(const Mat4& other)
{
    multiply(*this, other, this);
}

Mat4 Mat4::operator*(const Mat4& other) const
{
    Mat4 result(*this);
    result.multiply(other);
    return result;
}

void Mat4::translate(float x, float y, float z)
{
    for (int row = 0; row < 4; ++row) {
        // Multiplying by a translation changes only the last column, so the other twelve elements
        // stay as they are. The offset passes through the existing axes: after a scale by 2,
        // translate(3, 0, 0) adds 6 to m[12].
        m[12 + row] += m[row] * x + m[4 + row] * y + m[8 + row] * z;
    }
}

void Mat4::transformPoint(Vec3* point) const
{
    transformVector(point->x, point->y, point->z, 1.0f, point);
}

void Mat4::transformPoint(const Vec3& point, Vec3* destination) const
{
    transformVector(point.x, point.y, point.z, 1.0f, destination);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* destination) const
{
    // Built whole before it is stored, because transformPoint passes its own point as the
    // destination. The resulting w is neither returned nor divided by, so a perspective matrix
    // gives undivided coordinates.
    const Vec3 result(m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
        m[2] * x + m[6] * y + m[10] * z + m[14] * w);
    *destination = result;
}

void Mat4::transformVector(Vec4* vector) const
{
    transformVector(*vector, vector);
}

void Mat4::transformVector(const Vec4& v, Vec4* destination) const
{
    const Vec4 result(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
        m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w, m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
        m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
    *destination = result;
}

bool Mat4::operator==(const Mat4& other) const
{
    for (int i = 0; i < 16; ++i) {
        // Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN does not
        // equal even itself.
        if (m[i] != other.m[i]) {
            return false;
        }
    }
    return true;
}

} // namespace engine
