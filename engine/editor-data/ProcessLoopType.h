#pragma once

namespace editor {

// The phase of a movement or of one bone's track. Phases below 0 blend in from the pose
// shown when the movement started.
enum class ProcessLoopType : int {
    STATIC_POSE = -4,
    ONCE_BLENDING = -3,
    LOOP_BLENDING = -2,
    LOOPING = 0,
    INITIAL = 1,
    ONCE_PLAYING = 2,
};

} // namespace editor
