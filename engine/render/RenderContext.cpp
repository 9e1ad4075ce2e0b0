#include "engine/render/RenderContext.h"

namespace engine {

namespace {

RenderContext::Hooks& installedHooks()
{
    static RenderContext::Hooks hooks;
    return hooks;
}

} // namespace

void RenderContext::setHooks(const Hooks& hooks)
{
    installedHooks() = hooks;
}

const RenderContext::Hooks& RenderContext::getHooks()
{
    return installedHooks();
}

Mat4 RenderContext::projectionMatrix()
{
    const Hooks& hooks = installedHooks();
    return hooks.projectionMatrix != nullptr ? hooks.projectionMatrix() : Mat4::IDENTITY;
}

Mat4 RenderContext::modelViewMatrix()
{
    const Hooks& hooks = installedHooks();
    return hooks.modelViewMatrix != nullptr ? hooks.modelViewMatrix() : Mat4::IDENTITY;
}

void RenderContext::resetMatrixStacks()
{
    const Hooks& hooks = installedHooks();
    if (hooks.resetMatrixStacks != nullptr) {
        hooks.resetMatrixStacks();
    }
}

float RenderContext::elapsedTime()
{
    const Hooks& hooks = installedHooks();
    return hooks.elapsedTime != nullptr ? hooks.elapsedTime() : 0.0f;
}

Size RenderContext::winSize()
{
    const Hooks& hooks = installedHooks();
    return hooks.winSize != nullptr ? hooks.winSize() : Size::ZERO;
}

Renderer* RenderContext::renderer()
{
    const Hooks& hooks = installedHooks();
    return hooks.renderer != nullptr ? hooks.renderer() : nullptr;
}

} // namespace engine
