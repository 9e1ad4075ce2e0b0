/*
 * Ties a render queue id to the lifetime of a group command: construction takes one, init swaps
 * it, and destruction returns it.
 */
#include "engine/render/GroupCommand.h"

#include "engine/render/GroupCommandManager.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

namespace engine {

GroupCommand::GroupCommand()
{
    _type = Type::GROUP_COMMAND;
    acquireID();
}

GroupCommand::~GroupCommand()
{
    releaseID();
}

void GroupCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
    releaseID();
    acquireID();
}

void GroupCommand::acquireID()
{
    Renderer* renderer = RenderContext::renderer();
    if (renderer == nullptr) {
        return;
    }
    _manager = renderer->getGroupCommandManager();
    _manager->retain();
    _renderQueueID = _manager->getGroupID();
}

void GroupCommand::releaseID()
{
    if (_manager != nullptr) {
        // The id goes back before the reference does, because release may destroy the manager. A
        // -1 id is harmless: releaseGroupID ignores negatives.
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
        _manager = nullptr;
    }
    _renderQueueID = -1;
}

} // namespace engine
