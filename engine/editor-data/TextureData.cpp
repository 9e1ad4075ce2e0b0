/*
 * Stores contours in the order they are added, so a contour's index is its place in that order,
 * counted from 0.
 */
#include "engine/editor-data/TextureData.h"

namespace editor {

bool TextureData::init()
{
    return true;
}

void TextureData::addContourData(ContourData* contourData)
{
    contourDataList.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= contourDataList.size()) {
        return nullptr;
    }
    return contourDataList.at(static_cast<size_t>(index));
}

} // namespace editor
