#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Mat4.h"
#include "engine/render/TexturedQuad.h"
#include "tests/support/RenderFixture.h"

namespace rendertest {

// The shared render fixture, with an identity model-view on the Director's stack and a
// blue clear colour.
class RendererTest : public testsupport::RenderFixture {
protected:
    static void setModelView(const engine::Mat4& modelView);
    // Only the colour buffer.
    static void clear(float r = 0.0f, float g = 0.0f, float b = 1.0f);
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
engine::TexturedQuad makeQuad(float x0, float y0, float x1, float y1, engine::Color4B color = engine::Color4B::WHITE);

constexpr std::array<uint8_t, 4> kWhite{255, 255, 255, 255};
constexpr std::array<uint8_t, 4> kBlue{0, 0, 255, 255};

} // namespace rendertest
