#pragma once

#include "engine/render/TexturedVertex.h"

namespace engine {

// Four vertices: top-left, bottom-left, top-right, bottom-right. The vertex format of
// sprites, atlases, labels and the renderer's batch buffer.
struct TexturedQuad {
    TexturedVertex tl;
    TexturedVertex bl;
    TexturedVertex tr;
    TexturedVertex br;
};

static_assert(sizeof(TexturedQuad) == 96, "quads are copied byte for byte into the vertex buffer");

} // namespace engine
