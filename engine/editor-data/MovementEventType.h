#pragma once

namespace editor {

// What happened to a movement as a whole.
enum class MovementEventType : int {
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

} // namespace editor
