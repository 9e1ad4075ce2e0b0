#include "game/core/FrameEndRemoval.h"

#include <memory>

#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

void FrameEndRemoval::schedule(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    node->retain();
    // Released with the queued call, whether or not it ever runs.
    std::shared_ptr<engine::Node> held(node, [](engine::Node* n) { n->release(); });
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([held] {
        held->removeFromParent();
    });
}
