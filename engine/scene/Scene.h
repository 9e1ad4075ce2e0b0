#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

// The root of a node tree that the Director runs: covers the window, is centred on its
// anchor, and is its own scene. Physics is not part of this engine.
class Scene : public Node {
public:
    static Scene* create();

    Scene();
    ~Scene() override;

    bool init() override;
    std::string getDescription() const override;
    Scene* getScene() override { return this; }
};

} // namespace engine
