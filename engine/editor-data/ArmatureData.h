#pragma once

#include <string>

#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/editor-data/BoneData.h"

namespace editor {

// A named set of bones.
class ArmatureData : public engine::Ref {
public:
    static ArmatureData* create();

    virtual bool init();
    // Replaces (and releases) an earlier bone of the same name.
    void addBoneData(BoneData* boneData);
    // Null when absent.
    BoneData* getBoneData(const std::string& boneName) const;

    std::string name;
    engine::Map<std::string, BoneData*> boneDataDic;
    // The editor data version the armature came from.
    float dataVersion = 0.1f;
};

} // namespace editor
