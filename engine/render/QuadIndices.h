#pragma once

#include <GLES2/gl2.h>

#include <cstddef>

namespace engine {

// Six indices per quad of the shared vertex order (top-left, bottom-left, top-right,
// bottom-right): triangles (tl, bl, tr) and (br, tr, bl), which share the diagonal.
// Quad i uses vertices 4i to 4i + 3, so at most 16384 quads are addressable.
void fillQuadIndices(GLushort* indices, ptrdiff_t quadCount);

} // namespace engine
