/*
 * Copies the name and kind of one display description into another; null or itself changes
 * nothing.
 */
#include "engine/editor-data/DisplayData.h"

namespace editor {

void DisplayData::copy(const DisplayData* displayData)
{
    if (displayData == nullptr || displayData == this) {
        return;
    }
    displayName = displayData->displayName;
    displayType = displayData->displayType;
}

} // namespace editor
