/*
 * Checks the built-in shader programs and the program class itself: linking, uniform and attribute
 * lookup, the uniform value cache, built-in matrices, time and random values, error logs and
 * rebuilding. Most tests take a program from the shared cache by name; those that need their own
 * source make one, run init, link and updateUniforms in that order, and release it. Expected
 * uniform values are read back from GL, not from the program's own records. Uploads go to the
 * program in use, so use() comes before any of the setters.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/RenderContext.h"
#include "tests/render/render/RenderTestSupport.h"

namespace {

using engine::GLProgram;
using engine::GLProgramCache;

// Collects the names into a set so that the comparison does not depend on the order the program
// keeps them in.
std::set<std::string> userUniformNames(GLProgram* program)
{
    std::set<std::string> names;
    for (const auto& entry : program->getUniforms()) {
        names.insert(entry.first);
    }
    return names;
}

// Asks GL and not the program's cache. The start of -1 stays if the query fails, and no test
// expects that value.
GLfloat uniformFloat(GLProgram* program, GLint location)
{
    GLfloat value = -1.0f;
    glGetUniformfv(program->getProgram(), location, &value);
    return value;
}

// Each reading a second after the one before.
class SecondsClock : public engine::Clock {
public:
    bool now(engine::TimeValue& out) override
    {
        // Counts up before storing, so the first reading is 1 s and two readings always differ by
        // exactly one second.
        out.seconds = ++_seconds;
        out.microseconds = 0;
        return true;
    }

private:
    int64_t _seconds = 0;
};

class GLProgramTest : public rendertest::RendererTest {};

TEST_F(GLProgramTest, AllBuiltinProgramsLinkAndAreFoundByName)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (int type = 0; type < GLProgramCache::TYPE_MAX; ++type) {
        const char* name = GLProgramCache::nameOfType(type);
        GLProgram* program = cache->getGLProgram(name);
        ASSERT_NE(program, nullptr) << name;
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << name;
        // A second lookup gives the same object, so programs are not built anew for each caller.
        EXPECT_EQ(cache->getGLProgram(name), program) << name;
    }
    EXPECT_EQ(cache->getGLProgram("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(cache->getGLProgram(""), nullptr);
    // TYPE_MAX is one past the last type, which is why the loops stop before it; it has no name.
    EXPECT_EQ(GLProgramCache::nameOfType(GLProgramCache::TYPE_MAX), nullptr);
}

TEST_F(GLProgramTest, UserUniformsLeaveOutTheBuiltinFamily)
{
    const struct {
        const char* program;
        std::set<std::string> uniforms;
    } cases[] = {
        {"ShaderPositionTextureColor", {}},
        {"ShaderPositionTextureColor_noMVP", {}},
        {"ShaderPositionTextureColorAlphaTest_NoMV", {}},
        {"ShaderPositionTexture_uColor", {"u_color"}},
        {"ShaderPosition_uColor", {"u_color", "u_pointSize"}},
        {"ShaderLabelOutline", {"u_effectColor", "u_textColor"}},
        {"ShaderLabelDFNormal", {"u_textColor"}},
        {"Shader3DSkinPositionTexture", {"u_color", "u_matrixPalette"}},
    };
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const auto& c : cases) {
        EXPECT_EQ(userUniformNames(cache->getGLProgram(c.program)), c.uniforms) << c.program;
    }
    GLProgram* alphaTest = cache->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
    // The alpha test value is missing from the user uniforms above but still has a location, so it
    // is kept apart and not lost.
    EXPECT_NE(alphaTest->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), -1);
    // GL may report an array under a name ending in [0]; it has to be found under the bare name.
    // The size counts array elements, not bytes.
    const engine::Uniform* palette = cache->getGLProgram("Shader3DSkinPositionTexture")->getUniform("u_matrixPalette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->size, 180);
    EXPECT_NE(palette->location, -1);
}

TEST_F(GLProgramTest, AttributesSitAtTheirFixedLocations)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* textured = cache->getGLProgram("ShaderPositionTextureColor");
    // Vertex data is fed by slot number whichever program is in use, so these indices must not
    // depend on what the linker would choose.
    EXPECT_EQ(textured->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(textured->getVertexAttrib("a_color")->index, 1u);
    EXPECT_EQ(textured->getVertexAttrib("a_texCoord")->index, 2u);
    // An attribute the program lacks gives null, so the result needs a check before its index is
    // read.
    EXPECT_EQ(textured->getVertexAttrib("a_normal"), nullptr);
    // Draw nodes feed this one's lower-case texture coordinates at slot 2 as well.
    EXPECT_EQ(cache->getGLProgram("ShaderPositionLengthTextureColor")->getVertexAttrib("a_texcoord")->index, 2u);
}

TEST_F(GLProgramTest, UnchangedUniformValuesAreNotSentAgain)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    const GLint location = program->getUniformLocation("u_pointSize");
    ASSERT_NE(location, -1);
    program->use();

    program->setUniformLocationWith1f(location, 3.0f);
    EXPECT_EQ(uniformFloat(program, location), 3.0f);
    // Changed behind the cache: the same value again is not sent, a new one is.
    glUniform1f(location, 7.0f);
    // GL still holds 7 because the program last sent 3 and sees no change. Code that sets uniforms
    // by raw GL calls therefore gets out of step with the cache.
    program->setUniformLocationWith1f(location, 3.0f);
    EXPECT_EQ(uniformFloat(program, location), 7.0f);
    program->setUniformLocationWith1f(location, 4.0f);
    EXPECT_EQ(uniformFloat(program, location), 4.0f);
    // 3 was sent before, but 4 replaced it in the cache, so it goes out again: only the latest
    // value is remembered.
    program->setUniformLocationWith1f(location, 3.0f);
    EXPECT_EQ(uniformFloat(program, location), 3.0f);

    // Location -1 is ignored without a GL error.
    program->setUniformLocationWith4f(-1, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramTest, BuiltinMatricesFollowTheContext)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    engine::Mat4 modelView;
    modelView.translate(10.0f, 20.0f, 0.0f);
    program->use();
    program->setUniformsForBuiltins(modelView);

    // The model view is applied to a vertex first and the projection after it, so the projection
    // stands on the left; swapping them gives another matrix.
    const engine::Mat4 expected = engine::RenderContext::projectionMatrix() * modelView;
    GLfloat sent[16] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), sent);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(sent[i], expected.m[i]) << i;
    }
}

TEST_F(GLProgramTest, NoBuiltinProgramDrawsFromTheSharedRandomGenerator)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Notes the first number after this seed, then seeds again. If any program took a random
    // number in the loop, the draw at the end would give a later one.
    std::srand(1234);
    const int first = std::rand();
    std::srand(1234);
    for (int type = 0; type < GLProgramCache::TYPE_MAX; ++type) {
        GLProgram* program = cache->getGLProgram(GLProgramCache::nameOfType(type));
        EXPECT_FALSE(program->usesRandom()) << GLProgramCache::nameOfType(type);
        program->use();
        program->setUniformsForBuiltins();
    }
    EXPECT_EQ(std::rand(), first);
}

TEST_F(GLProgramTest, AProgramThatAsksForRandomAndTimeGetsThem)
{
    auto* program = new GLProgram();
    // The vertex shader uses ENG_Random01 and ENG_SinTime without declaring them, so it compiles
    // only if the program class adds the declarations.
    ASSERT_TRUE(program->initWithByteArrays(
        "attribute vec4 a_position; void main() { gl_Position = a_position + ENG_Random01 + ENG_SinTime; }",
        "void main() { gl_FragColor = vec4(1.0); }"));
    ASSERT_TRUE(program->link());
    // Uniform locations exist only once the program is linked, so this has to follow link().
    program->updateUniforms();
    EXPECT_TRUE(program->usesRandom());
    EXPECT_TRUE(program->usesTime());

    // Throws away four numbers and keeps the fifth. When the built-ins are set after the same
    // seed, the next draw must be that fifth one, so exactly four numbers were used.
    std::srand(99);
    std::rand();
    std::rand();
    std::rand();
    std::rand();
    const int fifth = std::rand();
    // Two frames of a second each: the programs' time is 2 s.
    SecondsClock clock;
    director->setClock(&clock);
    director->setAnimationInterval(1.0);
    director->startAnimation();
    // Three calls give two counted frames, one second each by the clock above.
    for (int frame = 0; frame < 3; ++frame) {
        director->drawScene(); // the first after a start is skipped
    }
    // The clock is a local object, so the director lets go of it before the ASSERT below, which
    // could end the test early.
    director->setClock(nullptr);
    ASSERT_EQ(director->getTotalFrames(), 2u);
    // Seeds again only now, so nothing drawn during the frames can shift the count.
    std::srand(99);
    program->use();
    program->setUniformsForBuiltins();
    EXPECT_EQ(std::rand(), fifth);

    GLfloat sinTime[4] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_SIN_TIME), sinTime);
    // At 2 s the first component is 2 / 8 = 0.25 and the third 2 / 2 = 1, the scaled time itself,
    // while the last is a true sine of 2.
    EXPECT_FLOAT_EQ(sinTime[0], 0.25f);
    EXPECT_FLOAT_EQ(sinTime[2], 1.0f);
    EXPECT_FLOAT_EQ(sinTime[3], std::sin(2.0f));
    program->release();
}

TEST_F(GLProgramTest, CompileAndLinkFailuresAreLoggedWithTheProgramName)
{
    auto* broken = new GLProgram();
    broken->setName("BrokenOnPurpose");
    // Only the fragment source is malformed, so the log must name that stage as well as the
    // program.
    EXPECT_FALSE(broken->initWithByteArrays("void main() { gl_Position = vec4(0.0); }", "void main() { oops }"));
    EXPECT_TRUE(logged("BrokenOnPurpose"));
    EXPECT_TRUE(logged("fragment"));
    // A failed init does not free the object; the caller still owns its reference.
    broken->release();

    auto* unlinkable = new GLProgram();
    unlinkable->setName("UnlinkableOnPurpose");
    // The fragment shader reads a varying the vertex shader never declares.
    ASSERT_TRUE(unlinkable->initWithByteArrays("void main() { gl_Position = vec4(0.0); }",
        "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }"));
    // Each shader compiles by itself; the missing varying shows only when the two are joined.
    EXPECT_FALSE(unlinkable->link());
    EXPECT_TRUE(logged("UnlinkableOnPurpose"));
    unlinkable->release();
}

TEST_F(GLProgramTest, DescriptionNamesTheGLObjects)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor");
    const std::string text = program->getDescription();
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(text.rfind("<GLProgram = ", 0), 0u) << text;
    // Both shader names read 0 in a linked program: it no longer holds the shader objects, only
    // the program.
    EXPECT_NE(text.find(
                  "| Program = " + std::to_string(program->getProgram()) + ", VertexShader = 0, FragmentShader = 0>"),
        std::string::npos)
        << text;
}

TEST_F(GLProgramTest, ARebuiltCacheHasNewPrograms)
{
    GLProgram* old = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
    // Keeps the old program, and with it its GL name, alive. Otherwise the rebuilt cache could be
    // given the same address or the same GL name, and the comparisons below would prove nothing.
    old->retain();
    GLProgramCache::destroyInstance();
    EXPECT_EQ(old->getReferenceCount(), 1u);
    GLProgram* rebuilt = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
    EXPECT_NE(rebuilt, old);
    EXPECT_NE(rebuilt->getProgram(), old->getProgram());
    old->release();
}

} // namespace
