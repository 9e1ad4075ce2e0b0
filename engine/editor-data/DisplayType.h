#pragma once

namespace editor {

// What a bone display shows. Files may hold other numbers: such a description keeps its
// number (the type is fixed to int, so any int is a valid value) and builds no display.
enum class DisplayType : int {
    SPRITE = 0,
    ARMATURE = 1,
    PARTICLE = 2,
    NONE = 3,
};

} // namespace editor
