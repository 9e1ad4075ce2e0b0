#pragma once

#include <rapidjson/document.h>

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

class DictionaryHelper;

// Turns the objects of a JSON armature file into description records. Each decode
// returns a new record the caller owns (one reference), or null when the object is
// refused. Values a file may not hold (negative frame counts, colours outside 0..255,
// key frames out of order) are logged and replaced by safe ones.
class ArmatureJsonDecoder {
public:
    explicit ArmatureJsonDecoder(ArmatureFileContext& context);

    // Also sets the context's data version from the armature's.
    ArmatureData* decodeArmature(const rapidjson::Value& json);
    AnimationData* decodeAnimation(const rapidjson::Value& json);
    TextureData* decodeTexture(const rapidjson::Value& json);

private:
    BoneData* decodeBone(const rapidjson::Value& json);
    // Null for an element that is not an object.
    DisplayData* decodeBoneDisplay(const rapidjson::Value& json);
    MovementData* decodeMovement(const rapidjson::Value& json);
    MovementBoneData* decodeMovementBone(const rapidjson::Value& json);
    FrameData* decodeFrame(const rapidjson::Value& json);
    ContourData* decodeContour(const rapidjson::Value& json);
    // False, with a log line naming what was skipped, for a value that is not an object.
    bool expectObject(const rapidjson::Value& json, const char* what) const;
    // The pose keys shared by bones and key frames.
    void decodeNode(BaseData* node, const rapidjson::Value& json);
    void decodeColor(BaseData* node, const rapidjson::Value& color);
    int frameCount(int value, const char* what, const char* owner) const;

    ArmatureFileContext& _context;
    DictionaryHelper* _dic;
};

} // namespace editor
