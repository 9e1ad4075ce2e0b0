/*
 * Checks the engine's GL state cache against a live context. Most tests set a state through the
 * cache, change the same state with a raw GL call and repeat the cached call: if the raw value is
 * still there, the cache skipped the call, and if it is gone, the call reached GL. Invalidating
 * makes the cache forget what it remembers, so the tests use it to force a resend and to bring
 * cache and context back in line after raw calls. The cache is global state, so what one test
 * leaves in it is visible to the next.
 */
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "engine/core/Configuration.h"
#include "engine/director/Director.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "tests/render/render/RenderTestSupport.h"

// A call the cache skipped leaves behind whatever was set with direct GL calls; that is
// how these tests see that no GL call was made.
namespace {

namespace GL = engine::GL;

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

bool attributeEnabled(GLuint index)
{
    // With array objects in use, GL keeps this flag per vertex array object, so the answer holds
    // for the one bound at the moment.
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

class GLStateCacheTest : public rendertest::RendererTest {};

TEST_F(GLStateCacheTest, RepeatedProgramIsNotMadeCurrentAgainUntilTheCacheIsInvalidated)
{
    const GLuint program = engine::GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor")->getProgram();
    GL::useProgram(program);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(program));

    // The raw call changes GL but not the cache's record, so the repeated useProgram() is skipped
    // and GL still reports 0.
    glUseProgram(0);
    GL::useProgram(program);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);

    GL::invalidateStateCache();
    GL::useProgram(program);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(program));
}

TEST_F(GLStateCacheTest, InvalidatingResetsTheDirectorsMatrixStacks)
{
    using Stack = engine::Director::MatrixStackType;
    engine::Director* director = engine::Director::getInstance();
    engine::Mat4 moved;
    moved.translate(5.0f, 6.0f, 7.0f);
    // The test never pops this level. Depth 1 and an identity matrix afterwards show that the
    // invalidation reset the stack itself, so code that invalidates has to load its matrices
    // again.
    director->pushMatrix(Stack::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Stack::MATRIX_STACK_MODELVIEW, moved);
    GL::invalidateStateCache();
    EXPECT_EQ(director->getMatrixStackDepth(Stack::MATRIX_STACK_MODELVIEW), 1u);
    EXPECT_EQ(director->getMatrix(Stack::MATRIX_STACK_MODELVIEW), engine::Mat4::IDENTITY);
    EXPECT_EQ(director->getMatrix(Stack::MATRIX_STACK_PROJECTION), engine::Mat4::IDENTITY);
}

TEST_F(GLStateCacheTest, BlendingOffIsOneZeroAndIsSetOnce)
{
    // ONE and ZERO give source * 1 + target * 0, which is the plain source, so the cache turns
    // blending off for this pair.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    glEnable(GL_BLEND);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the second identical call reached GL";

    // Blending is switched off by hand first; otherwise the glEnable() above would make the next
    // check pass without blendFunc() enabling anything.
    glDisable(GL_BLEND);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(GLStateCacheTest, TexturesAreTrackedPerUnit)
{
    rendertest::SolidTexture texture(1, 1, rendertest::kWhite);
    rendertest::SolidTexture other(1, 1, rendertest::kBlue);
    // Unit 3 is made active behind the cache and the cache then forgets its state, so binding on
    // unit 0 has to switch the active unit as well.
    glActiveTexture(GL_TEXTURE3);
    GL::invalidateStateCache();

    GL::bindTexture2DN(0, texture.name());
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.name()));
    GL::bindTexture2DN(1, texture.name());
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.name()));

    // Unit 0 already holds it: nothing happens, unit 1 stays active.
    GL::bindTexture2DN(0, texture.name());
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);

    // A deleted name is forgotten by every unit, so binding it again reaches GL.
    glActiveTexture(GL_TEXTURE0);
    // Another texture now sits on unit 0. Had the cache kept the deleted name, the bind below
    // would be skipped and this one would still be reported.
    glBindTexture(GL_TEXTURE_2D, other.name());
    GL::deleteTexture(texture.name());
    // OpenGL ES 2 lets an unused name be bound, which creates a new texture object under it; the
    // destructor of the local texture deletes that one.
    GL::bindTexture2DN(0, texture.name());
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.name())) << "unit 0 was not bound again";
    GL::invalidateStateCache();
}

TEST_F(GLStateCacheTest, AttributesSwitchOnlyWhereTheyChange)
{
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_TRUE(attributeEnabled(0));
    EXPECT_TRUE(attributeEnabled(1));
    EXPECT_TRUE(attributeEnabled(2));

    // Attribute 0 stays on in the cache's view: switching it off behind its back shows
    // whether it is touched.
    glDisableVertexAttribArray(0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // Off here means the cache sent nothing for attribute 0, since enabling it would have undone
    // the raw call. Attributes 1 and 2 are off because the cache disabled them.
    EXPECT_FALSE(attributeEnabled(0));
    EXPECT_FALSE(attributeEnabled(1));
    EXPECT_FALSE(attributeEnabled(2));
    // The raw call left the cache believing attribute 0 is on. Forgetting that and then asking for
    // no attributes brings both sides together again.
    GL::invalidateStateCache();
    GL::enableVertexAttribs(0);
}

TEST_F(GLStateCacheTest, VertexArrayObjectsAreBoundOnlyWhenSupported)
{
    engine::Configuration* configuration = engine::Configuration::getInstance();
    ASSERT_TRUE(configuration->supportsShareableVAO()) << "Mesa offers OES_vertex_array_object";
    GLuint vao = 0;
    engine::GLExtensions::genVertexArrays(1, &vao);
    ASSERT_NE(vao, 0u);

    GL::bindVAO(vao);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), static_cast<GLint>(vao));
    // Attributes are switched on array object 0.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0);

    configuration->recordExtensions("");
    // The binding is already 0 here, so 0 after bindVAO() shows that no bind was sent.
    // Invalidating first rules out a skip caused by a remembered binding.
    GL::invalidateStateCache();
    GL::bindVAO(vao);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0);

    // The configuration is a shared instance, so its extension record is read from the driver
    // again before the array object is deleted and other tests run.
    configuration->gatherGPUInfo();
    engine::GLExtensions::deleteVertexArrays(1, &vao);
    GL::enableVertexAttribs(0);
}

} // namespace
