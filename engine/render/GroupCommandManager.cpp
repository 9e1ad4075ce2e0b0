/*
 * Recycles render queue ids through a map in which true means taken, creating a queue only when no
 * id is free.
 */
#include "engine/render/GroupCommandManager.h"

#include "engine/render/Renderer.h"

namespace engine {

int GroupCommandManager::getGroupID()
{
    for (auto& entry : _groupMapping) {
        if (!entry.second) {
            entry.second = true;
            return entry.first;
        }
    }
    if (_renderer == nullptr) {
        return -1;
    }
    const int groupID = _renderer->createRenderQueue();
    _groupMapping[groupID] = true;
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    // Storing -1 as free would let getGroupID hand it out later.
    if (groupID < 0) {
        return;
    }
    _groupMapping[groupID] = false;
}

} // namespace engine
