#pragma once

#include "engine/editor-data/DisplayData.h"

namespace editor {

// A nested armature; displayName is the armature's name.
class ArmatureDisplayData : public DisplayData {
public:
    ArmatureDisplayData();
};

} // namespace editor
