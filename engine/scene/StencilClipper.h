#pragma once

#include <GLES2/gl2.h>

namespace engine {

// The render-time steps of clipping by one bit of the stencil buffer, shared by the
// clipping node and the clipping layout. Every clipper being drawn takes the next bit,
// from the outermost inwards, through one process-wide layer counter, so clippers of
// either kind nest and clip to the intersection. The GL stencil and depth-mask state a
// clipper changes is put back when it ends.
class StencilClipper {
public:
    // Takes the next layer and clears its bit everywhere (sets it when inverted), so the
    // stencil shape drawn next sets it (clears it when inverted) where it covers.
    void prepare(bool inverted);
    // Content drawn from here on shows only where this bit and every outer one are set.
    void use();
    // Puts the saved state back and gives the layer up.
    void restore();

    // Layers taken by clippers being drawn right now; -1 when none.
    static int currentLayer() { return s_layer; }

private:
    struct SavedState {
        GLboolean stencilTestEnabled = GL_FALSE;
        GLuint stencilWriteMask = ~0u;
        GLenum stencilFunc = GL_ALWAYS;
        GLint stencilRef = 0;
        GLuint stencilValueMask = ~0u;
        GLenum stencilFail = GL_KEEP;
        GLenum stencilPassDepthFail = GL_KEEP;
        GLenum stencilPassDepthPass = GL_KEEP;
        GLboolean depthWriteMask = GL_TRUE;
        GLboolean colorWriteMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    };

    static void drawFullScreenQuad();
    void save();

    // Process-wide: the layer of the innermost clipper being drawn.
    static int s_layer;

    SavedState _saved;
    GLint _layerMask = 0;
    // False for a clipper nested deeper than the stencil buffer has bits: it does not clip.
    bool _clipping = true;
    bool _depthWarned = false;
};

} // namespace engine
