/*
 * Builds and removes the engine state that layer tests draw in, and gives them helpers to clear
 * the target, render a node and read pixels back. SetUp replaces the Director, installs hooks that
 * lead to the fixture's renderer, then makes that renderer. The hooks and the renderer pointer are
 * global to the process, so TearDown resets both.
 */
#include "tests/render/scene/LayersRenderTest.h"

#include <GLES2/gl2.h>

#include <cstdlib>

#include "engine/core/Configuration.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/RenderContext.h"

namespace layerstest {

namespace {

// Not an owner: the fixture's unique_ptr is. The hook reads this variable at each call, so
// makeRenderer can swap renderers without installing hooks again.
engine::Renderer* s_renderer = nullptr;

engine::RenderContext::Hooks directorHooks()
{
    // Matrices and window size come from the Director itself; only the renderer is the test's.
    engine::RenderContext::Hooks hooks;
    hooks.renderer = [] { return s_renderer; };
    return hooks;
}

} // namespace

void LayersRenderTest::SetUp()
{
    GLTest::SetUp();
    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    // Has to come before makeRenderer, which sets the projection for this window size.
    director->setWinSize(engine::Size(850.0f, 510.0f));
    engine::RenderContext::setHooks(directorHooks());
    makeRenderer(true);
}

void LayersRenderTest::TearDown()
{
    // Drained once while the Director and renderer still exist, and again below for objects
    // released by destroying the Director.
    drainPool();
    engine::Director::destroyInstance();
    drainPool();
    renderer.reset();
    s_renderer = nullptr;
    engine::RenderContext::setHooks(engine::RenderContext::Hooks());
    engine::GL::invalidateStateCache();
}

void LayersRenderTest::makeRenderer(bool useVAO)
{
    renderer.reset();
    engine::Configuration* configuration = engine::Configuration::getInstance();
    configuration->gatherGPUInfo();
    // The extension record is changed after gathering and before the new renderer is built, so
    // that the renderer starts from the changed record.
    if (!useVAO) {
        configuration->recordExtensions("");
    }
    engine::GL::invalidateStateCache();
    renderer = std::make_unique<engine::Renderer>();
    renderer->initGLView();
    s_renderer = renderer.get();
    // Invalidating the state cache resets the matrix stacks: project afterwards.
    engine::Director::getInstance()->setProjection(engine::Director::Projection::_2D);
}

void LayersRenderTest::clear(uint8_t r, uint8_t g, uint8_t b)
{
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClearStencil(0);
    glClearDepthf(1.0f);
    // glClear obeys the write masks, so a mask left closed by an earlier draw would keep old
    // stencil or depth values.
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void LayersRenderTest::renderFrame(engine::Node* root)
{
    root->visit(renderer.get(), engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
}

std::array<uint8_t, 4> LayersRenderTest::pixelAtGL(int x, int y) const
{
    // Rows are counted from the top here: on a surface 510 high, y = 0 reads row 509.
    return pixelAt(x, surface()->height() - 1 - y);
}

void LayersRenderTest::drainPool()
{
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance)
{
    const int expected[3] = {r, g, b};
    // Alpha is not compared.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(pixel[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure() << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                                 << int(pixel[2]) << ") is not within " << tolerance << " of (" << r
                                                 << ", " << g << ", " << b << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace layerstest
