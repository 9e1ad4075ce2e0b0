/*
 * Checks how program states are shared, how their uniform and attribute values reach GL, and when
 * they are replaced. A state fetched by program name is one cached object for all its users, so a
 * value set through one pointer is seen through the others and outlives the test unless put back.
 * Values are stored first and go to GL only on apply or applyUniforms. Tests that enable vertex
 * attributes switch them off again at the end.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLProgramStateCache.h"
#include "engine/render/GLStateCache.h"
#include "tests/render/render/RenderTestSupport.h"

namespace {

using engine::GLProgramState;
using engine::Vec4;

class GLProgramStateTest : public rendertest::RendererTest {};

TEST_F(GLProgramStateTest, OneSharedStatePerProgram)
{
    GLProgramState* first = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    GLProgramState* second = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Looking up by program and by name lead to the same object; an unknown name or a null program
    // gives null, not a new state.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(first->getGLProgram()), first);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
}

TEST_F(GLProgramStateTest, UniformValuesStartAtZeroAndAreSharedByEveryUser)
{
    GLProgramState* uColor = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    // Only u_color counts: the matrices the engine fills in itself are not among a state's
    // uniforms.
    ASSERT_EQ(uColor->getUniformCount(), 1u);
    const engine::UniformValue* value = uColor->getUniformValue("u_color");
    ASSERT_NE(value, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(value->getFloats()[i], 0.0f);
    }
    EXPECT_EQ(uColor->getUniformValue("u_nothing"), nullptr);
    // Setting a name the program does not have is ignored, so callers need not check first.
    uColor->setUniformVec4("u_nothing", Vec4(1.0f, 1.0f, 1.0f, 1.0f));

    GLProgramState* otherNode = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    otherNode->setUniformVec4("u_color", Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(uColor->getUniformValue("u_color")->getFloats()[2], 0.75f);

    // Up to here the value is only stored. Applying makes the program current and uploads it,
    // which the read-back from GL confirms.
    uColor->apply(engine::Mat4::IDENTITY);
    GLfloat sent[4] = {};
    const GLuint program = uColor->getGLProgram()->getProgram();
    glGetUniformfv(program, uColor->getGLProgram()->getUniformLocation("u_color"), sent);
    EXPECT_EQ(sent[0], 0.25f);
    EXPECT_EQ(sent[3], 1.0f);

    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, static_cast<GLint>(program));
    // The state is shared beyond this test, so the values set above are replaced before leaving.
    otherNode->setUniformVec4("u_color", Vec4());
}

TEST_F(GLProgramStateTest, ACallbackUploadsInsteadOfTheStoredValue)
{
    GLProgramState* uColor = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    int calls = 0;
    // The callback refers to the local counter, so it must be gone before the test returns;
    // setting a value further down removes it.
    uColor->setUniformCallback("u_color", [&calls](engine::GLProgram*, engine::Uniform* uniform) {
        ++calls;
        EXPECT_EQ(uniform->name, "u_color");
    });
    uColor->applyUniforms();
    EXPECT_EQ(calls, 1);
    // Setting a value ends the callback.
    uColor->setUniformVec4("u_color", Vec4());
    uColor->applyUniforms();
    EXPECT_EQ(calls, 1);
}

TEST_F(GLProgramStateTest, StatesWithoutAttributeValuesLeaveTheAttributesAlone)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    EXPECT_EQ(state->getUniformCount(), 0u);
    // The three attributes are known from the program, yet none has been given a value, so the
    // state's mask stays 0.
    EXPECT_EQ(state->getVertexAttribCount(), 3u);

    engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POSITION);
    state->apply(engine::Mat4::IDENTITY);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
    GLint enabled = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    // Callers that set up their own attributes rely on this: an apply with an empty mask must not
    // disable them.
    EXPECT_EQ(enabled, GL_TRUE);
    engine::GL::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, AttributeValuesSetTheirMaskAndPointer)
{
    engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    // Made directly and not through the cache, so the pointer set here does not end up in a state
    // others share.
    auto* state = new GLProgramState();
    ASSERT_TRUE(state->init(program));
    static const GLfloat points[] = {0.0f, 0.0f};
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, points);
    // Ignored like an unknown uniform: the mask below holds the position bit alone.
    state->setVertexAttribPointer("a_nothing", 2, GL_FLOAT, GL_FALSE, 0, points);
    state->apply(engine::Mat4::IDENTITY);
    EXPECT_EQ(state->getVertexAttribsFlags(), engine::GL::VERTEX_ATTRIB_FLAG_POSITION);

    GLint size = 0;
    GLvoid* pointer = nullptr;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(size, 2);
    // GL hands back the very address that was set, so the state keeps the pointer and does not
    // copy the points; they must live as long as it is applied.
    EXPECT_EQ(pointer, points);
    state->release();
    engine::GL::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, RemovingAllStatesMakesNewOnes)
{
    GLProgramState* before = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor");
    // Keeps the old state alive past the removal. A count of 1 then shows the cache let go of its
    // reference, and the address cannot be reused, so comparing the two pointers means something.
    before->retain();
    engine::GLProgramStateCache::getInstance()->removeAllGLProgramState();
    EXPECT_EQ(before->getReferenceCount(), 1u);
    GLProgramState* after = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor");
    EXPECT_NE(after, before);
    before->release();
}

} // namespace
