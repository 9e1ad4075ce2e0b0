#pragma once

#include <string>

#include "engine/editor-data/MovementEventType.h"

namespace editor {

class Armature;

// A queued movement event, delivered after the frame's update.
struct MovementEvent {
    Armature* armature = nullptr;
    MovementEventType movementType = MovementEventType::START;
    std::string movementID;
};

} // namespace editor
