#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/editor-data/FrameData.h"

namespace editor {

// One bone's track in a movement: key frames in ascending frameID.
class MovementBoneData : public engine::Ref {
public:
    virtual bool init();
    void addFrameData(FrameData* frameData);
    // No range check: callers test the list size first.
    FrameData* getFrameData(int index) const;

    // How far into the movement the track starts, as a fraction of the movement.
    float delay = 0.0f;
    // Multiplies the play duration of the track.
    float scale = 1.0f;
    // Frames; play overwrites it with the movement's duration.
    float duration = 0.0f;
    std::string name;
    engine::Vector<FrameData*> frameList;
};

} // namespace editor
