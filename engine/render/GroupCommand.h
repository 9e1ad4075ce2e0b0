#pragma once

#include "engine/render/RenderCommand.h"

namespace engine {

class GroupCommandManager;

// Stands for a nested render queue, drawn at this command's place. The id comes from
// the current renderer's manager, which the command retains for as long as it holds
// the id, so destroying the command after its renderer is safe.
class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;

    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    // Sets the order and takes an id again (of the current renderer, should it have changed).
    void init(float globalOrder);

    // -1 when there was no renderer to take an id from.
    int getRenderQueueID() const { return _renderQueueID; }

private:
    void acquireID();
    void releaseID();

    GroupCommandManager* _manager = nullptr;
    int _renderQueueID = -1;
};

} // namespace engine
