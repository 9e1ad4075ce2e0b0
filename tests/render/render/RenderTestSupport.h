#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Mat4.h"
#include "engine/render/Renderer.h"
#include "engine/render/TexturedQuad.h"
#include "tests/support/GLTest.h"

namespace rendertest {

// Headless GL with a renderer that drawing code finds through the render context, and
// the Director's 2D projection over an 850 x 510 window with an identity model-view.
class RendererTest : public testsupport::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a fresh renderer, with or without vertex array objects.
    void makeRenderer(bool useVAO);
    static void setModelView(const engine::Mat4& modelView);
    void clear(float r = 0.0f, float g = 0.0f, float b = 1.0f);
    // Pixel at GL window coordinates (origin bottom-left).
    std::array<uint8_t, 4> pixelAtGL(int x, int y) const;

    std::unique_ptr<engine::Renderer> _renderer;
};

// A GL texture of the given size, every texel the given RGBA.
class SolidTexture {
public:
    SolidTexture(int width, int height, std::array<uint8_t, 4> rgba);
    ~SolidTexture();
    SolidTexture(const SolidTexture&) = delete;
    SolidTexture& operator=(const SolidTexture&) = delete;
    GLuint name() const { return _name; }

private:
    GLuint _name = 0;
};

// An axis-aligned quad over (x0, y0)-(x1, y1) in one colour, texture fully mapped.
engine::TexturedQuad makeQuad(float x0, float y0, float x1, float y1,
                              engine::Color4B color = engine::Color4B::WHITE);

constexpr std::array<uint8_t, 4> kWhite{255, 255, 255, 255};
constexpr std::array<uint8_t, 4> kBlue{0, 0, 255, 255};

} // namespace rendertest
