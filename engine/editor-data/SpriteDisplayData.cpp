/*
 * Marks the data as a sprite and extends copying to the placement, which is taken over only from
 * another SpriteDisplayData.
 */
#include "engine/editor-data/SpriteDisplayData.h"

namespace editor {

SpriteDisplayData::SpriteDisplayData()
{
    displayType = DisplayType::SPRITE;
}

void SpriteDisplayData::copy(const DisplayData* displayData)
{
    DisplayData::copy(displayData);
    if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(displayData)) {
        skinData.copy(&sprite->skinData);
    }
}

} // namespace editor
