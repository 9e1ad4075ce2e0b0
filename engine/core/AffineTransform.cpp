/*
 * Applies 2D transforms to points and rectangles, and builds new transforms by translating,
 * rotating, concatenating, inverting or reducing a 4x4 matrix. The rectangle functions pass their
 * point function to one shared corner routine. Each function returns a new value and leaves its
 * inputs alone.
 */
#include "engine/core/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The same singularity bound as Mat4::inverse.
constexpr float kMinDeterminant = 2e-37f;

// All four corners are needed, because a rotation, skew or negative scale can make any of them the
// extreme one.
template <typename TransformCorner>
Rect boundingRectOfCorners(const Rect& rect, TransformCorner transform)
{
    const Vec2 corners[4] = {
        transform(Vec2(rect.getMinX(), rect.getMinY())),
        transform(Vec2(rect.getMaxX(), rect.getMinY())),
        transform(Vec2(rect.getMinX(), rect.getMaxY())),
        transform(Vec2(rect.getMaxX(), rect.getMaxY())),
    };
    // Seeded from a real corner, not from zero, so a rectangle away from the origin is not
    // stretched to include it.
    float minX = corners[0].x;
    float maxX = corners[0].x;
    float minY = corners[0].y;
    float maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

Vec2 applyAffineTransformToPoint(const Vec2& point, const AffineTransform& t)
{
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>(double(t.a) * x + double(t.c) * y + double(t.tx)),
        static_cast<float>(double(t.b) * x + double(t.d) * y + double(t.ty)));
}

Vec2 applyMatrixToPoint(const Vec2& point, const Mat4& matrix)
{
    Vec3 transformed(point.x, point.y, 0.0f);
    matrix.transformPoint(&transformed);
    return Vec2(transformed.x, transformed.y);
}

Rect applyAffineTransformToRect(const Rect& rect, const AffineTransform& t)
{
    return boundingRectOfCorners(rect, [&t](const Vec2& corner) { return applyAffineTransformToPoint(corner, t); });
}

Rect applyMatrixToRect(const Rect& rect, const Mat4& matrix)
{
    return boundingRectOfCorners(rect, [&matrix](const Vec2& corner) { return applyMatrixToPoint(corner, matrix); });
}

AffineTransform translateAffineTransform(const AffineTransform& t, float tx, float ty)
{
    // The offset passes through the linear part: with a = 2, c = 0 and tx = 10, moving by 5 gives
    // tx = 10 + 2 * 5 = 20.
    return AffineTransform(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

AffineTransform rotateAffineTransform(const AffineTransform& t, float angle)
{
    const float s = std::sin(angle);
    const float c0 = std::cos(angle);
    // The identity turned by a quarter gives about a = 0, b = 1, c = -1, d = 0, so (1, 0) lands on
    // (0, 1). The translation stays as it was.
    return AffineTransform(t.a * c0 + t.c * s, t.b * c0 + t.d * s, t.c * c0 - t.a * s, t.d * c0 - t.b * s, t.tx, t.ty);
}

AffineTransform concatAffineTransforms(const AffineTransform& t1, const AffineTransform& t2)
{
    // Order matters: a move by 10 followed by a scale of 2 gives tx = 20, the reverse order gives
    // 10.
    return AffineTransform(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d, t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

AffineTransform invertAffineTransform(const AffineTransform& t)
{
    const float determinant = t.a * t.d - t.b * t.c;
    // The negated test also refuses a NaN determinant.
    if (!(std::fabs(determinant) > kMinDeterminant)) {
        return t;
    }
    // For a = d = 2 and tx = 10 the determinant is 4 and k is 0.25, giving a = d = 0.5 and tx =
    // -5; x = 5 goes to 20 and back to 5.
    const float k = 1.0f / determinant;
    return AffineTransform(k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
        k * (t.b * t.tx - t.a * t.ty));
}

AffineTransform matrixToAffineTransform(const Mat4& matrix)
{
    // Takes the x, y and translation columns of the matrix; its z and perspective terms are
    // dropped.
    return AffineTransform(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13]);
}

} // namespace engine
