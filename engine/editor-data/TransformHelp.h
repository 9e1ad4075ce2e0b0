#pragma once

#include "engine/core/AffineTransform.h"
#include "engine/core/Mat4.h"
#include "engine/editor-data/BaseData.h"

namespace editor {

// Conversions between armature poses (position, two skews, two scales) and 2D
// matrices, and pose arithmetic.
class TransformHelp {
public:
    static void nodeToMatrix(const BaseData& node, engine::AffineTransform& matrix);
    static void nodeToMatrix(const BaseData& node, engine::Mat4& matrix);
    // Position, skews and scales from the matrix; the pose's other fields stay.
    static void matrixToNode(const engine::AffineTransform& matrix, BaseData& node);
    static void matrixToNode(const engine::Mat4& matrix, BaseData& node);
    // Re-expresses the pose in the frame of the parent pose. A parent with zero scale
    // has no inverse and is used as it is.
    static void transformFromParent(BaseData& node, const BaseData& parentNode);
    // The six transform fields of source added to (subtracted from) target.
    static void nodeConcat(BaseData& target, const BaseData& source);
    static void nodeSub(BaseData& target, const BaseData& source);
};

} // namespace editor
