#pragma once

#include <unordered_map>

#include "engine/core/Ref.h"

namespace engine {

class Renderer;

// Hands out render-queue ids of one renderer to group commands. Group commands retain
// the manager they took their id from, so it outlives its renderer when they do; once
// the renderer is gone it only keeps the book.
class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer)
        : _renderer(renderer)
    {
    }

    // A free id, or a new render queue's id when none is free; -1 once the renderer is gone.
    int getGroupID();
    void releaseGroupID(int groupID);

    // The renderer calls this when it goes away.
    void detachRenderer() { _renderer = nullptr; }
    Renderer* getRenderer() const { return _renderer; }

private:
    Renderer* _renderer;
    std::unordered_map<int, bool> _groupMapping;
};

} // namespace engine
