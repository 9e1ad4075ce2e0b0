/*
 * Forwards the render layer's questions to the Director singleton, and its request for a depth and
 * stencil buffer to the current GL surface. It holds no state, so each call reads the present
 * value.
 */
#include "engine/render/RenderContext.h"

#include "engine/director/Director.h"
#include "hostkit/GLSurface.h"

namespace engine {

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
    const Director* director = Director::getInstance();
    // Time is counted in frames, not read from a clock: 120 frames at an interval of 1/60 give 2
    // seconds however long they really took.
    return static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
}

Renderer* RenderContext::renderer()
{
    return Director::getInstance()->getRenderer();
}

bool RenderContext::requireDepthStencil()
{
    // Drawing goes to the surface whose context is current.
    hostkit::GLSurface* surface = hostkit::GLSurface::current();
    return surface != nullptr && surface->requireDepthStencil();
}

} // namespace engine
