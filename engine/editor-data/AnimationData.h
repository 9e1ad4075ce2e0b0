#pragma once

#include <string>
#include <vector>

#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/editor-data/MovementData.h"

namespace editor {

// The movements of one armature, by name and in the order they were added.
class AnimationData : public engine::Ref {
public:
    static AnimationData* create();

    virtual bool init();
    // Replaces (and releases) an earlier movement of the name; the name is listed again.
    void addMovement(MovementData* movData);
    // Null when absent.
    MovementData* getMovement(const std::string& movementName) const;
    size_t getMovementCount() const { return movementDataDic.size(); }

    std::string name;
    engine::Map<std::string, MovementData*> movementDataDic;
    std::vector<std::string> movementNames;
};

} // namespace editor
