#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "tests/support/GLTest.h"

namespace layerstest {

// Headless GL, a fresh Director at 850 x 510 with the 2D projection, and a renderer
// that drawing code reaches through the render context, whose matrices are the
// Director's stacks.
class LayersRenderTest : public testsupport::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the renderer, with or without vertex array objects.
    void makeRenderer(bool useVAO);
    // Colour, stencil and depth cleared; the colour as bytes.
    static void clear(uint8_t r, uint8_t g, uint8_t b);
    // Visits the node as the root of a frame and renders the queue.
    void renderFrame(engine::Node* root);
    // Pixel at design coordinates (origin bottom-left, y up).
    std::array<uint8_t, 4> pixelAtGL(int x, int y) const;
    static void drainPool();

    engine::Director* director = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
};

// Each channel within tolerance of the expected RGB.
::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance = 1);

} // namespace layerstest
