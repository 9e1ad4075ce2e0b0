#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Size.h"

namespace engine {

class Renderer;

// What drawing code reads from the Director: the tops of its matrix stacks, its window
// size and content scale factor, its clock and its renderer. The render layer's one
// call up to the Director, which sits above it (engine/director).
class RenderContext {
public:
    static Mat4 projectionMatrix();
    static Mat4 modelViewMatrix();
    static void resetMatrixStacks();
    // Window size in design units.
    static Size winSize();
    // Pixels per design unit.
    static float contentScaleFactor();
    // Frames drawn times the animation interval, in seconds.
    static float elapsedTime();
    // The Director's renderer (null while it has none).
    static Renderer* renderer();
    // Gives the drawable its depth and stencil buffer if it has none yet (the headless
    // surface adds them on first use); false when drawing has none.
    static bool requireDepthStencil();
};

} // namespace engine
