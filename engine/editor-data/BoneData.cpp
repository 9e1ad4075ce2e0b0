/*
 * Keeps a bone's displays in the order they are added, since that position is their index; a
 * negative index is refused before the unsigned comparison.
 */
#include "engine/editor-data/BoneData.h"

namespace editor {

BoneData* BoneData::create()
{
    return engine::createAutoreleased<BoneData>();
}

bool BoneData::init()
{
    return true;
}

void BoneData::addDisplayData(DisplayData* displayData)
{
    displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= displayDataList.size()) {
        return nullptr;
    }
    return displayDataList.at(static_cast<size_t>(index));
}

} // namespace editor
