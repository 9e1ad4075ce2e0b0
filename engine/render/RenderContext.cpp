#include "engine/render/RenderContext.h"

#include "engine/director/Director.h"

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
    return Director::getInstance()->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
}

Mat4 RenderContext::modelViewMatrix()
{
    return Director::getInstance()->getMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void RenderContext::resetMatrixStacks()
{
    Director::getInstance()->resetMatrixStack();
}

Size RenderContext::winSize()
{
    return Director::getInstance()->getWinSize();
}

float RenderContext::contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

float RenderContext::elapsedTime()
{
    const Hooks& hooks = installedHooks();
    if (hooks.elapsedTime != nullptr) {
        return hooks.elapsedTime();
    }
    const Director* director = Director::getInstance();
    return static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
}

Renderer* RenderContext::renderer()
{
    const Hooks& hooks = installedHooks();
    return hooks.renderer != nullptr ? hooks.renderer() : Director::getInstance()->getRenderer();
}

} // namespace engine
