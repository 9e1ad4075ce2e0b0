/*
 * Stores movements for lookup by name, beside a list of names that gives them an order.
 */
#include "engine/editor-data/AnimationData.h"

namespace editor {

AnimationData* AnimationData::create()
{
    return engine::createAutoreleased<AnimationData>();
}

bool AnimationData::init()
{
    return true;
}

void AnimationData::addMovement(MovementData* movData)
{
    // The name is the key, so it must be set before the movement is added.
    movementDataDic.insert(movData->name, movData);
    movementNames.push_back(movData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName) const
{
    return movementDataDic.at(movementName);
}

} // namespace editor
