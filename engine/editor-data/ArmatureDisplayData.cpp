/*
 * Marks a display record as a nested armature on construction.
 */
#include "engine/editor-data/ArmatureDisplayData.h"

namespace editor {

ArmatureDisplayData::ArmatureDisplayData()
{
    displayType = DisplayType::ARMATURE;
}

} // namespace editor
