#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Size.h"

namespace engine {

class Renderer;

// What drawing code reads from the Director: the tops of its matrix stacks, its window
// size, its clock and its renderer. The clock and the renderer can be supplied through
// hooks by whoever runs frames before the Director's own frame loop provides them.
class RenderContext {
public:
    struct Hooks {
        // Total frames drawn times the animation interval, in seconds.
        float (*elapsedTime)() = nullptr;
        Renderer* (*renderer)() = nullptr;
    };

    static void setHooks(const Hooks& hooks);
    static const Hooks& getHooks();

    static Mat4 projectionMatrix();
    static Mat4 modelViewMatrix();
    static void resetMatrixStacks();
    // Window size in design units.
    static Size winSize();
    // Pixels per design unit.
    static float contentScaleFactor();
    // The hook's time, else the Director's frames drawn times its animation interval.
    static float elapsedTime();
    // The hook's renderer, else the Director's (null while it has none).
    static Renderer* renderer();
};

} // namespace engine
