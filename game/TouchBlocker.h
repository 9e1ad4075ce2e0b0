#pragma once

#include "engine/scene/Layer.h"

// The full-window touch blocker: an invisible layer that swallows every touch while it
// is on its parent (tag and z order 2111).
class TouchBlocker : public engine::Layer {
public:
    static constexpr int kTag = 2111;

    // Adds the blocker to parent; a second add is ignored. With remove, takes it away.
    static void set(engine::Node* parent, bool remove);

    static TouchBlocker* create();
    bool init() override;
};
