/*
 * Keeps a bone's key frames in the order they are added; nothing here sorts them, so ascending
 * frameID depends on the caller.
 */
#include "engine/editor-data/MovementBoneData.h"

namespace editor {

bool MovementBoneData::init()
{
    return true;
}

void MovementBoneData::addFrameData(FrameData* frameData)
{
    frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index) const
{
    return frameList.data()[static_cast<size_t>(index)];
}

} // namespace editor
