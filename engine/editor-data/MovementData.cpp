/*
 * Files each track under the name it has when added, so the name must be set before the call.
 */
#include "engine/editor-data/MovementData.h"

namespace editor {

void MovementData::addMovementBoneData(MovementBoneData* movBoneData)
{
    movBoneDataDic.insert(movBoneData->name, movBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) const
{
    return movBoneDataDic.at(boneName);
}

} // namespace editor
