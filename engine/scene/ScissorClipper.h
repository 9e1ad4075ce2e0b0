#pragma once

#include <GLES2/gl2.h>

#include "engine/core/Mat4.h"
#include "engine/core/Size.h"

namespace engine {

// Clipping to a box of whole pixels by the scissor test, for a clip rectangle that the
// scissor box covers pixel for pixel as its stencil shape would: no stencil buffer and
// no stencil passes. A box nested in another scissor box is cut to it; the scissor state
// around it is put back when it ends. Stencil clippers inside or around it still clip.
class ScissorClipper {
public:
    // Framebuffer pixels, from the lower left.
    struct Box {
        GLint x = 0;
        GLint y = 0;
        GLsizei width = 0;
        GLsizei height = 0;
    };

    // The pixels whose centres the rectangle (0, 0)-(size) drawn through clipFromLocal
    // (projection times model-view) into the viewport (x, y, width, height) covers, as a
    // box. False when the drawn rectangle is not a box (turned, skewed, in perspective),
    // lies outside the depth range, or has an edge so near a row or column of pixel
    // centres that the rasteriser's own rounding decides: such a clip needs its shape.
    static bool coveredBox(const Mat4& clipFromLocal, const Size& size, const GLint viewport[4], Box* box);

    // Shows only the box from here on, within any scissor box already in force.
    void begin(const Box& box);
    // Puts the scissor test and box back as begin found them.
    void end();

private:
    bool _wasEnabled = false;
    GLint _savedBox[4] = {0, 0, 0, 0};
};

} // namespace engine
