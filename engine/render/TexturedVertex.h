#pragma once

#include "engine/core/Color4B.h"
#include "engine/core/Vec3.h"
#include "engine/render/Tex2F.h"

namespace engine {

// One vertex of the shared quad format: position (bytes 0-11), colour (12-15),
// texture coordinates (16-23).
struct TexturedVertex {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

static_assert(sizeof(TexturedVertex) == 24, "the vertex buffer layout needs 24-byte vertices");

} // namespace engine
