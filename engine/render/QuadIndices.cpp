/*
 * Writes triangle indices for consecutive quads into the caller's array, which needs room for six
 * per quad; quad 1, for example, gets 4, 5, 6, 7, 6, 5.
 */
#include "engine/render/QuadIndices.h"

namespace engine {

void fillQuadIndices(GLushort* indices, ptrdiff_t quadCount)
{
    for (ptrdiff_t q = 0; q < quadCount; ++q) {
        const auto first = static_cast<GLushort>(q * 4);
        GLushort* six = indices + q * 6;
        six[0] = first;
        six[1] = static_cast<GLushort>(first + 1);
        six[2] = static_cast<GLushort>(first + 2);
        six[3] = static_cast<GLushort>(first + 3);
        six[4] = static_cast<GLushort>(first + 2);
        six[5] = static_cast<GLushort>(first + 1);
    }
}

} // namespace engine
