/*
 * Exercises the Configuration singleton through its two ways of reading: getValue by key, and the
 * typed getters for GPU limits and features. Build facts are there as soon as the instance exists,
 * while GPU facts stay off until recordExtensions is given an extension list. The fixture destroys
 * the instance around each test, so flags recorded in one test can't reach the next.
 */
#include <gtest/gtest.h>

#include "engine/core/Configuration.h"

using engine::Configuration;
using engine::Variant;

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    // Destroying the instance here as well covers one left behind by code that ran earlier in the
    // same process.
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override { Configuration::destroyInstance(); }
};

TEST_F(ConfigurationTest, CreationStoresTheBuildFacts)
{
    const Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->getValue("engine.version").asString(), "engine 3.2");
    EXPECT_EQ(config->getValue("engine.compiled_with_profiler").getType(), Variant::Type::BOOLEAN);
    EXPECT_FALSE(config->getValue("engine.compiled_with_profiler").asBool());
    EXPECT_TRUE(config->getValue("engine.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(config->getValue("engine.build_type").asString(), "RELEASE");
    EXPECT_NE(config->getInfo().find("engine.version: engine 3.2\n"), std::string::npos);
}

TEST_F(ConfigurationTest, MissingKeysGiveTheDefault)
{
    const Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->getValue("engine.fps", Variant(60)).asInt(), 60);
    EXPECT_EQ(config->getValue("engine.gl.projection", Variant("3d")).asString(), "3d");
    EXPECT_TRUE(config->getValue("engine.display_fps").isNull());
    // The first read of this key passed 60 as its default; a null now proves the default was not
    // stored.
    EXPECT_TRUE(config->getValue("engine.fps").isNull()); // reading adds nothing
}

TEST_F(ConfigurationTest, EveryGPUFactIsOffBeforeGathering)
{
    const Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsETC());
    EXPECT_FALSE(config->supportsS3TC());
    EXPECT_FALSE(config->supportsATITC());
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsBGRA8888());
    EXPECT_FALSE(config->supportsShareableVAO());
    // The getter answers false while the store has no entry, so only the key tells "off" from "not
    // yet known".
    EXPECT_TRUE(config->getValue("gl.supports_NPOT").isNull());
}

TEST_F(ConfigurationTest, ExtensionTextSetsTheFlags)
{
    Configuration* config = Configuration::getInstance();
    // The two literals join into one string; the space ending the first keeps the names apart.
    config->recordExtensions("GL_OES_vertex_array_object GL_OES_compressed_ETC1_RGB8_texture "
                             "GL_IMG_texture_format_BGRA8888 GL_EXT_discard_framebuffer");
    EXPECT_TRUE(config->supportsShareableVAO());
    EXPECT_TRUE(config->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_TRUE(config->getValue("gl.supports_ETC1").asBool());
    // The listed ETC1 extension sets the stored value, yet this getter stays false, so the two
    // can't be swapped for each other.
    EXPECT_FALSE(config->supportsETC());
    EXPECT_TRUE(config->supportsBGRA8888());
    EXPECT_TRUE(config->supportsDiscardFramebuffer());
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsS3TC());
    // With a default of true, a missing key would read as true; false here means a stored false.
    EXPECT_FALSE(config->getValue("gl.supports_PVRTC", Variant(true)).asBool());

    // Null text acts as an empty list: flags found earlier go back to false instead of lingering,
    // while NPOT stays on.
    config->recordExtensions(nullptr);
    EXPECT_FALSE(config->supportsShareableVAO());
    EXPECT_FALSE(config->getValue("gl.supports_ETC1").asBool());
    EXPECT_TRUE(config->supportsNPOT());
}

} // namespace
