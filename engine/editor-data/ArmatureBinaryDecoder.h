#pragma once

#include "engine/editor-data/AnimationData.h"
#include "engine/editor-data/ArmatureData.h"
#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/BoneData.h"
#include "engine/editor-data/ContourData.h"
#include "engine/editor-data/DisplayData.h"
#include "engine/editor-data/FrameData.h"
#include "engine/editor-data/MovementBoneData.h"
#include "engine/editor-data/MovementData.h"
#include "engine/editor-data/TextureData.h"

namespace editor {

class LayoutBinaryLoader;
class LayoutBinaryNode;

// Turns the element nodes of a binary armature file into description records, with the
// same rules as the JSON form. Values are node texts: floats through engine::utils::atof,
// integers through atoi. Each decode returns a new record the caller owns (one
// reference), or null when the element is refused.
class ArmatureBinaryDecoder {
public:
    ArmatureBinaryDecoder(ArmatureFileContext& context, const LayoutBinaryLoader& loader);

    // Also sets the context's data version from the armature's.
    ArmatureData* decodeArmature(const LayoutBinaryNode& node);
    AnimationData* decodeAnimation(const LayoutBinaryNode& node);
    TextureData* decodeTexture(const LayoutBinaryNode& node);

private:
    BoneData* decodeBone(const LayoutBinaryNode& node);
    DisplayData* decodeBoneDisplay(const LayoutBinaryNode& node);
    MovementData* decodeMovement(const LayoutBinaryNode& node);
    MovementBoneData* decodeMovementBone(const LayoutBinaryNode& node);
    FrameData* decodeFrame(const LayoutBinaryNode& node);
    ContourData* decodeContour(const LayoutBinaryNode& node);
    // One pose key of bones, key frames and skins; false when the name is none of them.
    bool decodePoseKey(BaseData* pose, const LayoutBinaryNode& child);
    // A colour node of four values, a, r, g and b in order.
    void decodeColor(BaseData* pose, const LayoutBinaryNode& color);

    float floatOf(const LayoutBinaryNode& node) const;
    int intOf(const LayoutBinaryNode& node) const;
    // Absent values keep the default; a present one other than "1" is false.
    bool flagOf(const LayoutBinaryNode& node) const;
    const char* nameOf(const LayoutBinaryNode& node) const;

    ArmatureFileContext& _context;
    const LayoutBinaryLoader& _loader;
};

} // namespace editor
