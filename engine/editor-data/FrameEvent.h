#pragma once

#include <string>

namespace editor {

class Bone;

// A queued frame event: a key frame with an event name was passed.
struct FrameEvent {
    Bone* bone = nullptr;
    std::string frameEventName;
    int originFrameIndex = 0;
    int currentFrameIndex = 0;
};

} // namespace editor
