#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"

namespace engine {

// A 2D affine transform: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static const AffineTransform IDENTITY;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(float aValue, float bValue, float cValue, float dValue, float txValue, float tyValue)
        : a(aValue)
        , b(bValue)
        , c(cValue)
        , d(dValue)
        , tx(txValue)
        , ty(tyValue)
    {
    }

    constexpr bool operator==(const AffineTransform& o) const
    {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    constexpr bool operator!=(const AffineTransform& o) const { return !(*this == o); }
};

inline constexpr AffineTransform AffineTransform::IDENTITY{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// Evaluated in double precision, rounded to float at the end.
Vec2 applyAffineTransformToPoint(const Vec2& point, const AffineTransform& t);
// The point as (x, y, 0) through Mat4::transformPoint.
Vec2 applyMatrixToPoint(const Vec2& point, const Mat4& matrix);
// The bounding rectangle of the four transformed corners.
Rect applyAffineTransformToRect(const Rect& rect, const AffineTransform& t);
Rect applyMatrixToRect(const Rect& rect, const Mat4& matrix);

// A translation applied first, in the transform's own coordinates.
AffineTransform translateAffineTransform(const AffineTransform& t, float tx, float ty);
// A rotation (radians) applied first, in the transform's own coordinates.
AffineTransform rotateAffineTransform(const AffineTransform& t, float angle);
// t1 applied first, then t2.
AffineTransform concatAffineTransforms(const AffineTransform& t1, const AffineTransform& t2);
// A singular transform (for instance a node scaled to 0) has no inverse and is
// returned unchanged, as Mat4::inverse leaves such a matrix alone.
AffineTransform invertAffineTransform(const AffineTransform& t);
AffineTransform matrixToAffineTransform(const Mat4& matrix);

} // namespace engine
