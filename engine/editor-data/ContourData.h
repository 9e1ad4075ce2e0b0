#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace editor {

// One collision contour of a texture region.
class ContourData : public engine::Ref {
public:
    virtual bool init();
    virtual void addVertex(const engine::Vec2& vertex);

    std::vector<engine::Vec2> vertexList;
};

} // namespace editor
