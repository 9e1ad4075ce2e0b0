/*
 * Turns poses into 2D matrices and back, and adds or subtracts poses field by field. linearPart
 * computes the four scale and skew cells for both matrix types, and setFromAxes recovers the skews
 * for both, so the two forms keep the same conventions. transformFromParent chains these steps:
 * pose to matrix, inverse of the parent, matrix to pose.
 */
#include "engine/editor-data/TransformHelp.h"

#include <cmath>

#include "engine/core/Vec2.h"

namespace editor {

namespace {

constexpr float kHalfPi = 1.5707964f;

struct Linear {
    float a;
    float b;
    float c;
    float d;
};

// A pure rotation (skewX == -skewY) and a general skew give the same matrix; the
// rotation form is kept for the exact values it produces.
Linear linearPart(const BaseData& node)
{
    // With both scales 1, skewX a quarter turn and skewY its negative, the cells are a = 0, b =
    // -1, c = 1, d = 0, so (1, 0) lands on (0, -1): a positive skewX turns clockwise when y points
    // up.
    if (node.skewX == -node.skewY) {
        const double sine = std::sin(static_cast<double>(node.skewX));
        const double cosine = std::cos(static_cast<double>(node.skewX));
        return {static_cast<float>(node.scaleX * cosine), static_cast<float>(node.scaleX * -sine),
            static_cast<float>(node.scaleY * sine), static_cast<float>(node.scaleY * cosine)};
    }
    return {static_cast<float>(node.scaleX * std::cos(static_cast<double>(node.skewY))),
        static_cast<float>(node.scaleX * std::sin(static_cast<double>(node.skewY))),
        static_cast<float>(node.scaleY * std::sin(static_cast<double>(node.skewX))),
        static_cast<float>(node.scaleY * std::cos(static_cast<double>(node.skewX)))};
}

// up: the image of (0, 1) without translation; right: that of (1, 0).
void setFromAxes(const engine::Vec2& up, const engine::Vec2& right, BaseData& node)
{
    // The unskewed up axis has angle pi/2, so skewX is how far the axis has turned clockwise from
    // there. An up of (1, 0) has angle 0 and gives skewX = pi/2.
    node.skewX = -(std::atan2(up.y, up.x) - kHalfPi);
    node.skewY = std::atan2(right.y, right.x);
}

} // namespace

void TransformHelp::nodeToMatrix(const BaseData& node, engine::AffineTransform& matrix)
{
    const Linear linear = linearPart(node);
    matrix = engine::AffineTransform(linear.a, linear.b, linear.c, linear.d, node.x, node.y);
}

void TransformHelp::nodeToMatrix(const BaseData& node, engine::Mat4& matrix)
{
    const Linear linear = linearPart(node);
    // The identity supplies the z and w cells; the matrix is stored by columns, so translation
    // sits at 12 and 13.
    matrix = engine::Mat4::IDENTITY;
    matrix.m[0] = linear.a;
    matrix.m[1] = linear.b;
    matrix.m[4] = linear.c;
    matrix.m[5] = linear.d;
    matrix.m[12] = node.x;
    matrix.m[13] = node.y;
}

void TransformHelp::matrixToNode(const engine::AffineTransform& matrix, BaseData& node)
{
    // Subtracting the image of the origin leaves pure directions, without the translation.
    const engine::Vec2 origin(matrix.tx, matrix.ty);
    const engine::Vec2 up = engine::applyAffineTransformToPoint(engine::Vec2(0.0f, 1.0f), matrix) - origin;
    const engine::Vec2 right = engine::applyAffineTransformToPoint(engine::Vec2(1.0f, 0.0f), matrix) - origin;
    setFromAxes(up, right, node);
    // Lengths are never negative, so a mirrored pose returns in another form: scaleX -1 without
    // skew comes back as scaleX 1 with skewY a half turn.
    node.scaleX = std::sqrt(matrix.a * matrix.a + matrix.b * matrix.b);
    node.scaleY = std::sqrt(matrix.c * matrix.c + matrix.d * matrix.d);
    node.x = matrix.tx;
    node.y = matrix.ty;
}

void TransformHelp::matrixToNode(const engine::Mat4& matrix, BaseData& node)
{
    const engine::Vec2 origin(matrix.m[12], matrix.m[13]);
    const engine::Vec2 up = engine::applyMatrixToPoint(engine::Vec2(0.0f, 1.0f), matrix) - origin;
    const engine::Vec2 right = engine::applyMatrixToPoint(engine::Vec2(1.0f, 0.0f), matrix) - origin;
    setFromAxes(up, right, node);
    node.scaleX = std::sqrt(matrix.m[0] * matrix.m[0] + matrix.m[1] * matrix.m[1]);
    node.scaleY = std::sqrt(matrix.m[4] * matrix.m[4] + matrix.m[5] * matrix.m[5]);
    node.x = matrix.m[12];
    node.y = matrix.m[13];
}

void TransformHelp::transformFromParent(BaseData& node, const BaseData& parentNode)
{
    engine::AffineTransform matrix;
    engine::AffineTransform parent;
    nodeToMatrix(node, matrix);
    nodeToMatrix(parentNode, parent);
    // The node's matrix applies first, then the parent's inverse. For a parent at x 100 with scale
    // 2, a node at x 140 with scale 1 becomes x 20 with scale 0.5.
    matrix = engine::concatAffineTransforms(matrix, engine::invertAffineTransform(parent));
    matrixToNode(matrix, node);
}

// Scales are added too, not multiplied, so source is meant as a difference between poses.
void TransformHelp::nodeConcat(BaseData& target, const BaseData& source)
{
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformHelp::nodeSub(BaseData& target, const BaseData& source)
{
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

} // namespace editor
