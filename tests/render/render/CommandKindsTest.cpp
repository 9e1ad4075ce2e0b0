/*
 * Sends mesh, quad and batch commands through the renderer and checks the pixels, the draw counts
 * and the GL state they leave. The mesh tests run twice, with and without vertex array objects,
 * and share one vertex and index buffer and one program state. Commands live on the test's stack
 * and are handed over by address, so each must outlive the render call that draws it. The batch
 * test swaps the atlas for a counter, so the state the command set can be read afterwards.
 */
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "engine/render/BatchCommand.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/MeshCommand.h"
#include "engine/render/QuadCommand.h"
#include "tests/render/render/RenderTestSupport.h"

namespace {

using engine::BlendFunc;
using engine::Mat4;
using engine::MeshCommand;

constexpr std::array<uint8_t, 4> kRed{255, 0, 0, 255};
constexpr std::array<uint8_t, 4> kGreen{0, 255, 0, 255};

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A triangle in a buffer pair, drawn with its own state of "ShaderPosition_uColor".
class MeshCommandTest : public rendertest::RendererTest, public ::testing::WithParamInterface<bool> {
protected:
    // The flag given to restartDirector decides whether meshes get an array object, as the getVAO
    // check further down shows. The restart comes before the buffers and the state are made.
    void SetUp() override
    {
        RendererTest::SetUp();
        restartDirector(GetParam());
        // Two right triangles, the second 400 to the right of the first. The meshes draw three
        // indices, so only the first triangle is used.
        const GLfloat positions[] = {100.0f, 100.0f, 300.0f, 100.0f, 100.0f, 300.0f, 500.0f, 100.0f, 700.0f, 100.0f,
            500.0f, 300.0f};
        const GLushort indices[] = {0, 1, 2, 3, 4, 5};
        glGenBuffers(1, &_vertexBuffer);
        glGenBuffers(1, &_indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

        // A state of its own, not the shared one for this program, because it is given an
        // attribute pointer. It starts with the one reference that TearDown releases.
        _state = new engine::GLProgramState();
        _state->init(engine::GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor"));
        // The null pointer is offset 0 into the bound vertex buffer, not a client address. Stride
        // 0 means tightly packed, 8 bytes a vertex.
        _state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    // Gives back what SetUp made, with the base class last so that the GL deletes come before its
    // own clean-up.
    void TearDown() override
    {
        _state->release();
        glDeleteBuffers(1, &_vertexBuffer);
        glDeleteBuffers(1, &_indexBuffer);
        RendererTest::TearDown();
    }

    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    engine::GLProgramState* _state = nullptr;
};

TEST_P(MeshCommandTest, ChainedMeshesDrawInTheirOwnColours)
{
    MeshCommand first;
    MeshCommand second;
    first.init(0.0f, 0, _state, BlendFunc::NO_BLEND, _vertexBuffer, _indexBuffer, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3,
        Mat4::IDENTITY);
    Mat4 moved;
    moved.translate(400.0f, 0.0f, 0.0f);
    second.init(0.0f, 0, _state, BlendFunc::NO_BLEND, _vertexBuffer, _indexBuffer, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3,
        moved);
    first.setDisplayColor(engine::Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    second.setDisplayColor(engine::Vec4(0.0f, 1.0f, 0.0f, 1.0f));
    // Colour and transform differ but the material is the same, so the renderer may chain the two;
    // each must still get its own colour and matrix.
    ASSERT_EQ(first.getMaterialID(), second.getMaterialID());

    clear();
    renderer->addCommand(&first);
    renderer->addCommand(&second);
    renderer->render();
    // The triangle covers points where (x - 100) + (y - 100) is below 200. (150, 150) gives 100
    // and is inside; (250, 250) gives 300 and keeps the blue background. (550, 150) is the first
    // point moved by 400.
    EXPECT_EQ(pixelAtGL(150, 150), kRed);
    EXPECT_EQ(pixelAtGL(550, 150), kGreen);
    EXPECT_EQ(pixelAtGL(250, 250), rendertest::kBlue);
    // A shared material does not merge meshes: two draws of three vertices each.
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(renderer->getDrawnVertices(), 6u);
    EXPECT_EQ(first.getVAO() != 0, GetParam());
    // The batch is ended: no array object or buffer is left bound.
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(MeshCommandTest, AQuadAfterAMeshStillDraws)
{
    rendertest::SolidTexture texture(1, 1, rendertest::kWhite);
    MeshCommand mesh;
    mesh.init(0.0f, 0, _state, BlendFunc::NO_BLEND, _vertexBuffer, _indexBuffer, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3,
        Mat4::IDENTITY);
    mesh.setDisplayColor(engine::Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    // The quad spans 500 to 600 by 100 to 200, so (550, 150) is its centre and lies well outside
    // the mesh.
    const engine::TexturedQuad quad = rendertest::makeQuad(500.0f, 100.0f, 600.0f, 200.0f);
    engine::QuadCommand quadCommand;
    quadCommand.init(0.0f, texture.name(),
        engine::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"), BlendFunc::NO_BLEND,
        &quad, 1, Mat4::IDENTITY);

    clear();
    renderer->addCommand(&mesh);
    renderer->addCommand(&quadCommand);
    // The quad needs other buffers and attributes than the mesh, so it only comes out right if the
    // mesh's bindings do not leak into it.
    renderer->render();
    EXPECT_EQ(pixelAtGL(150, 150), kRed);
    EXPECT_EQ(pixelAtGL(550, 150), rendertest::kWhite);
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
}

// The lambda names the two runs, so a failure tells which path broke.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutVAO, MeshCommandTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "VAO" : "NoVAO"; });

// Stand-ins with the calls a batch command makes of a texture atlas.
struct FakeTexture {
    GLuint name;
    GLuint getName() const { return name; }
};

struct FakeAtlas {
    FakeTexture* texture;
    int draws = 0;
    FakeTexture* getTexture() const { return texture; }
    // Counts and makes no GL call, so whatever is bound after render was set by the command.
    void drawQuads() { ++draws; }
};

class BatchCommandTest : public rendertest::RendererTest {};

TEST_F(BatchCommandTest, SetsProgramTextureAndBlendBeforeTheAtlasDraws)
{
    rendertest::SolidTexture texture(1, 1, rendertest::kWhite);
    FakeTexture fakeTexture{texture.name()};
    FakeAtlas atlas{&fakeTexture};
    engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    engine::BatchCommand command;
    command.init(2.0f, program, BlendFunc::ADDITIVE, &atlas, Mat4::IDENTITY);
    // The texture name is already known after init, before anything is drawn.
    EXPECT_EQ(command.getTextureID(), texture.name());

    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(atlas.draws, 1);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(program->getProgram()));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.name()));
    // Additive blending adds the source to the full destination, so the destination factor is
    // GL_ONE.
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);

    // Without an atlas there is nothing to draw.
    engine::BatchCommand empty;
    // The cast gives the null pointer an atlas type. The count staying at 1 below shows that the
    // earlier command is not drawn again either.
    empty.init(0.0f, program, BlendFunc::ADDITIVE, static_cast<FakeAtlas*>(nullptr), Mat4::IDENTITY);
    renderer->addCommand(&empty);
    renderer->render();
    EXPECT_EQ(atlas.draws, 1);
}

} // namespace
