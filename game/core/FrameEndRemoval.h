#pragma once

namespace engine {
class Node;
} // namespace engine

// Takes a screen out of the scene once the running frame is over, so a touch or reply
// handler of the screen never runs on in a node its own parent has already let go.
// The node is kept alive until then; a node that left its parent meanwhile stays out.
class FrameEndRemoval {
public:
    FrameEndRemoval() = delete;

    static void schedule(engine::Node* node);
};
