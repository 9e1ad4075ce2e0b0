/*
 * Checks what Configuration reads from a live GL context. Each test gathers the facts, then
 * compares the typed getters and the "gl." values with what glGetString reports for the same
 * context, so the flag checks hold on different drivers. Configuration is a singleton, so it is
 * destroyed around every test to keep one test's values out of the next.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Configuration.h"
#include "tests/support/GLTest.h"

using engine::Configuration;

namespace {

class GatherGPUInfoTest : public testsupport::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        Configuration::destroyInstance();
        // GL can hold several error flags and glGetError returns one per call, so they are read
        // until none is left. A flag left over from the setup would otherwise be blamed on
        // gatherGPUInfo.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { Configuration::destroyInstance(); }
};

TEST_F(GatherGPUInfoTest, ReadsTheContextsFactsAndLeavesNoError)
{
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_TRUE(config->getValue("gl.supports_NPOT").asBool());
    EXPECT_GE(config->getMaxTextureSize(), 2048);
    EXPECT_EQ(config->getValue("gl.max_texture_size").asInt(), config->getMaxTextureSize());
    EXPECT_GE(config->getValue("gl.max_texture_units").asInt(), 8);
    EXPECT_GE(config->getValue("gl.max_samples_allowed").asInt(), 0);
    EXPECT_EQ(config->getValue("gl.version").asString(), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_FALSE(config->getValue("gl.vendor").asString().empty());
    EXPECT_FALSE(config->getValue("gl.renderer").asString().empty());

    // The flags follow what this context really lists.
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The name is searched without its prefix, so GL_OES_vertex_array_object counts as well as
    // another vendor's spelling.
    EXPECT_EQ(config->supportsShareableVAO(), extensions.find("vertex_array_object") != std::string::npos);
    EXPECT_EQ(config->supportsS3TC(), extensions.find("GL_EXT_texture_compression_s3tc") != std::string::npos);
    EXPECT_EQ(config->getValue("gl.supports_ETC1").asBool(),
        extensions.find("GL_OES_compressed_ETC1_RGB8_texture") != std::string::npos);
    // Expected false even where the context lists ETC1: this getter is separate from the
    // gl.supports_ETC1 value checked above.
    EXPECT_FALSE(config->supportsETC());

    // The build facts stay beside the GPU facts.
    EXPECT_EQ(config->getValue("engine.version").asString(), "engine 3.2");
    EXPECT_NE(config->getInfo().find("gl.supports_NPOT: true\n"), std::string::npos);
}

TEST_F(GatherGPUInfoTest, GatheringAgainReplacesTheValues)
{
    Configuration* config = Configuration::getInstance();
    // Sets the PVRTC flag from a made-up list. On a context without that extension, the gathering
    // below has to turn the flag back to false.
    config->recordExtensions("GL_IMG_texture_compression_pvrtc");
    EXPECT_TRUE(config->supportsPVRTC());
    config->gatherGPUInfo();
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ(config->supportsPVRTC(), extensions.find("GL_IMG_texture_compression_pvrtc") != std::string::npos);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
