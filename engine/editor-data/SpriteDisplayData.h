#pragma once

#include "engine/editor-data/BaseData.h"
#include "engine/editor-data/DisplayData.h"

namespace editor {

// A sprite-frame skin; displayName is the frame name, skinData its placement on the bone.
class SpriteDisplayData : public DisplayData {
public:
    SpriteDisplayData();

    void copy(const DisplayData* displayData) override;

    BaseData skinData;
};

} // namespace editor
