#pragma once

#include "engine/core/Vec3.h"
#include "engine/core/Vec4.h"

namespace engine {

// A 4 x 4 float matrix stored column-major (row r, column c at index c * 4 + r); points
// are columns on the right (p' = M * p), so a transform's translation sits at 12..14.
class Mat4 {
public:
    float m[16];

    static const Mat4 IDENTITY;

    // The identity.
    constexpr Mat4()
        : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    {
    }
    // Elements given row by row, as the matrix is written.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
        float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44}
    {
    }
    // Sixteen floats already in column-major order.
    explicit Mat4(const float* columnMajor);

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* destination);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
        float upY, float upZ, Mat4* destination);
    // Leaves destination untouched when the field of view (degrees) is a multiple of 180,
    // 0 included: its tangent is undefined or zero.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* destination);
    static void createOrthographic(float left, float right, float bottom, float top, float zNear, float zFar,
        Mat4* destination);
    static void createRotationX(float angle, Mat4* destination);
    static void createRotationY(float angle, Mat4* destination);

    // Inverts in place; false, with the matrix unchanged, when it is (nearly) singular.
    bool inverse();
    // An inverted copy; a singular matrix comes back unchanged.
    Mat4 getInversed() const;

    static void multiply(const Mat4& matrix, float scalar, Mat4* destination);
    // destination = m1 * m2; destination may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* destination);
    // this = this * other.
    void multiply(const Mat4& other);
    Mat4 operator*(const Mat4& other) const;

    // this = this * T(x, y, z).
    void translate(float x, float y, float z);

    // The point with w = 1.
    void transformPoint(Vec3* point) const;
    void transformPoint(const Vec3& point, Vec3* destination) const;
    // The product with (x, y, z, w); the first three components out.
    void transformVector(float x, float y, float z, float w, Vec3* destination) const;
    void transformVector(Vec4* vector) const;
    void transformVector(const Vec4& vector, Vec4* destination) const;

    bool operator==(const Mat4& other) const;
    bool operator!=(const Mat4& other) const { return !(*this == other); }
};

inline constexpr Mat4 Mat4::IDENTITY{};

} // namespace engine
