#pragma once

#include <string>

#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/editor-data/MovementBoneData.h"

namespace editor {

// One named movement: a track per animated bone.
class MovementData : public engine::Ref {
public:
    // Replaces (and releases) an earlier track of the same name.
    void addMovementBoneData(MovementBoneData* movBoneData);
    // Null when absent.
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    // Frames; 0 is a single still pose.
    int duration = 0;
    float scale = 1.0f;
    // Frames to blend from the current pose into the first frame.
    int durationTo = 0;
    // Frames the movement takes when played; 0 means duration.
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    engine::Map<std::string, MovementBoneData*> movBoneDataDic;
};

} // namespace editor
