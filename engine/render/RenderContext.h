#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Size.h"

namespace engine {

class Renderer;

// What drawing code needs from the owner of the frame loop: the top matrices of its
// stacks, its clock, its window size and its renderer. The owner installs hooks;
// until it does, each query answers a neutral value (identity, 0, no renderer).
class RenderContext {
public:
    struct Hooks {
        Mat4 (*projectionMatrix)() = nullptr;
        Mat4 (*modelViewMatrix)() = nullptr;
        void (*resetMatrixStacks)() = nullptr;
        // Total frames drawn times the animation interval, in seconds.
        float (*elapsedTime)() = nullptr;
        // Window size in design units.
        Size (*winSize)() = nullptr;
        Renderer* (*renderer)() = nullptr;
    };

    static void setHooks(const Hooks& hooks);
    static const Hooks& getHooks();

    static Mat4 projectionMatrix();
    static Mat4 modelViewMatrix();
    static void resetMatrixStacks();
    static float elapsedTime();
    static Size winSize();
    // The renderer of the frame loop, or null.
    static Renderer* renderer();
};

} // namespace engine
