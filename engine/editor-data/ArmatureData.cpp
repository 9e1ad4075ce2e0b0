/*
 * Keeps an armature's bones in a map keyed by name, so a bone needs its final name before it is
 * added.
 */
#include "engine/editor-data/ArmatureData.h"

namespace editor {

ArmatureData* ArmatureData::create()
{
    return engine::createAutoreleased<ArmatureData>();
}

bool ArmatureData::init()
{
    return true;
}

void ArmatureData::addBoneData(BoneData* boneData)
{
    boneDataDic.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) const
{
    return boneDataDic.at(boneName);
}

} // namespace editor
