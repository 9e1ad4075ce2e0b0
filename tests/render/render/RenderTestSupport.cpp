/*
 * Implements the helpers shared by the render tests: a model-view setter, an immediate clear, a
 * one-colour texture and a quad builder. Textures are bound and deleted through the GL state
 * cache, so its record keeps matching the context.
 */
#include "tests/render/render/RenderTestSupport.h"

#include "engine/director/Director.h"
#include "engine/render/GLStateCache.h"

namespace rendertest {

void RendererTest::setModelView(const engine::Mat4& modelView)
{
    // Loads the matrix without pushing a level, so there is nothing to pop afterwards.
    engine::Director::getInstance()->loadMatrix(engine::Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelView);
}

void RendererTest::clear(float r, float g, float b)
{
    // Clears at once instead of queuing a command, so it has to be called before render(), or it
    // wipes what was drawn.
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

SolidTexture::SolidTexture(int width, int height, std::array<uint8_t, 4> rgba)
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < width * height; ++i) {
        texels.insert(texels.end(), rgba.begin(), rgba.end());
    }
    glGenTextures(1, &_name);
    engine::GL::bindTexture2D(_name);
    // Texels are packed without padding: a row of one texel is 4 bytes, where an alignment of 8
    // would make GL expect 8 for each row but the last.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter needs mipmaps. With only level 0 uploaded, the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

SolidTexture::~SolidTexture()
{
    // Going through the cache makes it forget the name, which GL may hand out again for a new
    // texture.
    engine::GL::deleteTexture(_name);
}

engine::TexturedQuad makeQuad(float x0, float y0, float x1, float y1, engine::Color4B color)
{
    engine::TexturedQuad quad;
    // The upper corners get v = 0 and the lower ones v = 1, so the first uploaded row of texels
    // appears at the top.
    quad.tl = {engine::Vec3(x0, y1, 0.0f), color, engine::Tex2F(0.0f, 0.0f)};
    quad.bl = {engine::Vec3(x0, y0, 0.0f), color, engine::Tex2F(0.0f, 1.0f)};
    quad.tr = {engine::Vec3(x1, y1, 0.0f), color, engine::Tex2F(1.0f, 0.0f)};
    quad.br = {engine::Vec3(x1, y0, 0.0f), color, engine::Tex2F(1.0f, 1.0f)};
    return quad;
}

} // namespace rendertest
