/*
 * Checks how a particle system is set up from a property map: a VariantMap goes through
 * initWithDictionary and the results are read back through the getters. Further tests unpack text
 * that carries an image. Tests tend to start from gravityConfig, change a few keys and load the
 * map into a RecordingSystem made with a pool of 0. Refusals and replaced values are checked
 * through the return value and also through a fragment of the log text that gives the reason, so
 * changing the wording of those messages breaks tests here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "hostkit/Bundle.h"
#include "hostkit/PngWriter.h"
#include "tests/support/PackedBytes.h"
#include "tests/unit/scene/ParticleTestSupport.h"

namespace {

using engine::BlendFunc;
using engine::Color4F;
using engine::ParticleSystem;
using engine::Variant;
using engine::VariantMap;
using engine::Vec2;
using particletest::RecordingSystem;

// TEST_FIXTURES_DIR has to expand to a string literal, because the two pieces are joined by
// literal concatenation at compile time.
const std::string kFixtures = TEST_FIXTURES_DIR "/particles";

// The file as a list embeds it: gzip (or zlib) data as base64.
std::string embedded(const std::vector<uint8_t>& file, int windowBits = testsupport::GZIP_STREAM)
{
    // Compression comes first and the text encoding last, so the decoder has to undo base64 before
    // it can unpack.
    return testsupport::base64Text(testsupport::deflated(file, windowBits));
}

class ParticlePlistTest : public particletest::ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        hostkit::Bundle::setResourceRoot(kFixtures);
        // Dropping the singleton after the root has changed keeps an instance made under an
        // earlier root from serving this test.
        engine::FileUtils::destroyInstance();
    }
    void TearDown() override
    {
        // The instance that served the fixture folder goes before the root is changed again, and
        // the base fixture is torn down last, in the reverse of the set-up.
        engine::FileUtils::destroyInstance();
        hostkit::Bundle::setResourceRoot("");
        ParticleTest::TearDown();
    }

    // Read by its full path, so it does not depend on the resource root set above.
    static std::vector<uint8_t> sparkPng() { return testsupport::readFileBytes(kFixtures + "/spark.png"); }
};

// Builds four keys from the prefix: "startColor" gives startColorRed, startColorGreen,
// startColorBlue and startColorAlpha.
void setColor(VariantMap& config, const std::string& prefix, const Color4F& c)
{
    config[prefix + "Red"] = c.r;
    config[prefix + "Green"] = c.g;
    config[prefix + "Blue"] = c.b;
    config[prefix + "Alpha"] = c.a;
}

// A value and its variance get different numbers, so a pair that is swapped while loading, such as
// speed 120 and speedVariance 20, fails the comparison.
TEST_F(ParticlePlistTest, EveryGravityKeyReachesItsProperty)
{
    VariantMap config;
    config["maxParticles"] = 64;
    config["configName"] = "smoke";
    config["angle"] = 80.0f;
    config["angleVariance"] = 15.0f;
    config["duration"] = 2.5f;
    // One factor is stored as a real and the other as an integer; a whole number in a real must
    // still be accepted for the pair to read back as ADDITIVE.
    config["blendFuncSource"] = 770.0f;
    config["blendFuncDestination"] = 1;
    setColor(config, "startColor", Color4F(0.1f, 0.2f, 0.3f, 0.4f));
    setColor(config, "startColorVariance", Color4F(0.01f, 0.02f, 0.03f, 0.04f));
    setColor(config, "finishColor", Color4F(0.5f, 0.6f, 0.7f, 0.8f));
    setColor(config, "finishColorVariance", Color4F(0.05f, 0.06f, 0.07f, 0.08f));
    config["startParticleSize"] = 30.0f;
    config["startParticleSizeVariance"] = 3.0f;
    // Minus one must pass through unchanged, as it is compared with START_SIZE_EQUAL_TO_END_SIZE
    // below and is not a size to be clamped.
    config["finishParticleSize"] = -1.0f;
    config["finishParticleSizeVariance"] = 1.0f;
    config["sourcePositionx"] = 160.0f;
    config["sourcePositiony"] = 240.0f;
    config["sourcePositionVariancex"] = 7.0f;
    config["sourcePositionVariancey"] = 8.0f;
    config["rotationStart"] = 10.0f;
    config["rotationStartVariance"] = 11.0f;
    config["rotationEnd"] = 12.0f;
    config["rotationEndVariance"] = 13.0f;
    config["emitterType"] = 0;
    config["gravityx"] = 1.5f;
    config["gravityy"] = -9.5f;
    config["speed"] = 120.0f;
    config["speedVariance"] = 20.0f;
    config["radialAcceleration"] = -5.0f;
    config["radialAccelVariance"] = 6.0f;
    config["tangentialAcceleration"] = 7.0f;
    config["tangentialAccelVariance"] = 8.0f;
    config["rotationIsDir"] = true;
    config["particleLifespan"] = 4.0f;
    config["particleLifespanVariance"] = 0.5f;
    config["yCoordFlipped"] = -1;

    RecordingSystem* system = RecordingSystem::create(0);
    ASSERT_TRUE(system->initWithDictionary(config, ""));
    EXPECT_EQ(system->getTotalParticles(), 64);
    EXPECT_EQ(system->getConfigName(), "smoke");
    EXPECT_EQ(system->getAngle(), 80.0f);
    EXPECT_EQ(system->getAngleVar(), 15.0f);
    EXPECT_EQ(system->getDuration(), 2.5f);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(system->getStartColor(), Color4F(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(system->getStartColorVar(), Color4F(0.01f, 0.02f, 0.03f, 0.04f));
    EXPECT_EQ(system->getEndColor(), Color4F(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(system->getEndColorVar(), Color4F(0.05f, 0.06f, 0.07f, 0.08f));
    EXPECT_EQ(system->getStartSize(), 30.0f);
    EXPECT_EQ(system->getStartSizeVar(), 3.0f);
    EXPECT_EQ(system->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    EXPECT_EQ(system->getEndSizeVar(), 1.0f);
    // The source position keys move the emitter node itself, while the system's own source
    // position stays at zero.
    EXPECT_EQ(system->getPosition(), Vec2(160.0f, 240.0f));
    EXPECT_EQ(system->getSourcePosition(), Vec2::ZERO);
    EXPECT_EQ(system->getPosVar(), Vec2(7.0f, 8.0f));
    EXPECT_EQ(system->getStartSpin(), 10.0f);
    EXPECT_EQ(system->getStartSpinVar(), 11.0f);
    EXPECT_EQ(system->getEndSpin(), 12.0f);
    EXPECT_EQ(system->getEndSpinVar(), 13.0f);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(system->getGravity(), Vec2(1.5f, -9.5f));
    EXPECT_EQ(system->getSpeed(), 120.0f);
    EXPECT_EQ(system->getSpeedVar(), 20.0f);
    EXPECT_EQ(system->getRadialAccel(), -5.0f);
    EXPECT_EQ(system->getRadialAccelVar(), 6.0f);
    EXPECT_EQ(system->getTangentialAccel(), 7.0f);
    EXPECT_EQ(system->getTangentialAccelVar(), 8.0f);
    EXPECT_TRUE(system->getRotationIsDir());
    EXPECT_EQ(system->getLife(), 4.0f);
    EXPECT_EQ(system->getLifeVar(), 0.5f);
    // No key gives the rate; it follows from the pool and the life, 64 particles / 4 seconds = 16
    // per second.
    EXPECT_EQ(system->getEmissionRate(), 16.0f);
    EXPECT_EQ(system->getYCoordFlipped(), -1);
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_FALSE(system->isOpacityModifyRGB());

    // The same system is loaded again without the key. It must read 1 and not the -1 left by the
    // first load, so a missing key has to reset the property.
    config.erase("yCoordFlipped");
    ASSERT_TRUE(system->initWithDictionary(config, ""));
    EXPECT_EQ(system->getYCoordFlipped(), 1);
}

// A configName makes the loader drop the fraction of both radii and of the turning speed, but not
// of their variances. The fractions tell cutting from rounding: 40.7 becomes 40, where rounding
// would give 41.
TEST_F(ParticlePlistTest, RadiusKeysAreWholeNumbersInListsWithAConfigName)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        VariantMap config = gravityConfig(10, 1.0f);
        config["emitterType"] = 1;
        if (named) {
            config["configName"] = "ring";
        }
        config["maxRadius"] = 40.7f;
        config["maxRadiusVariance"] = 2.5f;
        config["minRadius"] = 5.9f;
        config["rotatePerSecond"] = 30.5f;
        config["rotatePerSecondVariance"] = 1.5f;
        RecordingSystem* system = RecordingSystem::create(0);
        ASSERT_TRUE(system->initWithDictionary(config, ""));
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
        EXPECT_EQ(system->getStartRadius(), named ? 40.0f : 40.7f);
        EXPECT_EQ(system->getStartRadiusVar(), 2.5f);
        EXPECT_EQ(system->getEndRadius(), named ? 5.0f : 5.9f);
        // The map holds no variance for the end radius, and the missing value reads as 0.
        EXPECT_EQ(system->getEndRadiusVar(), 0.0f);
        EXPECT_EQ(system->getRotatePerSecond(), named ? 30.0f : 30.5f);
        EXPECT_EQ(system->getRotatePerSecondVar(), 1.5f);
    }
}

TEST_F(ParticlePlistTest, UnusableListsAreRefused)
{
    const struct {
        const char* key;
        Variant value;
        const char* why;
    } cases[] = {
        {"emitterType", Variant(2), "emitter type 2"},
        {"maxParticles", Variant(-3), "pool of -3"},
        {"textureImageData", Variant("@@@@"), "not base64"},
    };
    // The captured log is not cleared between cases, so the why texts must differ for a match to
    // belong to its own case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        VariantMap config = gravityConfig(10, 1.0f);
        config[c.key] = c.value;
        RecordingSystem* system = RecordingSystem::create(0);
        EXPECT_FALSE(system->initWithDictionary(config, ""));
        EXPECT_TRUE(logged(c.why));
    }

    // Made with new and not autoreleased, so the test holds the reference and has to release it
    // even though loading fails.
    auto* missing = new engine::ParticleSystem();
    EXPECT_FALSE(missing->initWithFile("nowhere/none.plist"));
    EXPECT_TRUE(logged("none.plist holds no particle configuration"));
    missing->release();
}

// Bad numbers, unlike the lists refused above, do not stop the load: initWithDictionary returns
// true and a replacement is used.
TEST_F(ParticlePlistTest, BadValuesFallBackToSafeOnes)
{
    VariantMap config = gravityConfig(10, 1.0f);
    config["speed"] = "nan";
    // Only y is infinite; gravityConfig sets no gravity, so with y replaced by 0 the whole vector
    // is zero.
    config["gravityy"] = std::numeric_limits<double>::infinity();
    config["blendFuncSource"] = 12345;
    RecordingSystem* system = RecordingSystem::create(0);
    ASSERT_TRUE(system->initWithDictionary(config, ""));
    EXPECT_EQ(system->getSpeed(), 0.0f);
    EXPECT_EQ(system->getGravity(), Vec2::ZERO);
    EXPECT_TRUE(logged("\"speed\" is not a finite number"));
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::PREMULTIPLIED_ALPHA);
    EXPECT_TRUE(logged("12345"));

    // Huge real factors in a named list are refused the same way.
    config["configName"] = "x";
    // 1.0e30 lies far outside the range of int, and converting such a float to int is undefined in
    // C++, so it has to be checked before it is converted.
    config["blendFuncSource"] = 1.0e30f;
    ASSERT_TRUE(system->initWithDictionary(config, ""));
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::PREMULTIPLIED_ALPHA);
}

TEST_F(ParticlePlistTest, TextureNamesAreTakenFromTheListsFolder)
{
    const struct {
        const char* name;
        const char* directory;
        const char* looked;
    } cases[] = {
        {"images/fire.png", "effects/", "effects/fire.png"},
        {"effects/fire.png", "effects/", "effects/fire.png"},
        {"/tools/export/fire.png", "effects/", "effects/fire.png"},
        {"fire.png", "effects/", "effects/fire.png"},
        {"fire.png", "", "fire.png"},
        {"images/fire.png", "", "images/fire.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases expect the same path, so a line left from an earlier case would satisfy
        // the check by itself.
        lines().clear();
        VariantMap config = gravityConfig(10, 1.0f);
        config["textureFileName"] = c.name;
        RecordingSystem* system = RecordingSystem::create(0);
        ASSERT_TRUE(system->initWithDictionary(config, c.directory));
        // The path is read from the log, and the load succeeds all the same. The last line is
        // printed on failure, guarded because back() on an empty vector is undefined.
        EXPECT_TRUE(logged(std::string("texture ") + c.looked + " of")) << (lines().empty() ? "" : lines().back());
    }
}

TEST_F(ParticlePlistTest, EmbeddedImagesArePackedImageFilesWithinLimits)
{
    for (const int windowBits : {testsupport::GZIP_STREAM, testsupport::ZLIB_STREAM}) {
        engine::Image* image = ParticleSystem::decodeEmbeddedImage(embedded(sparkPng(), windowBits), "a.plist");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), 32);
        EXPECT_EQ(image->getHeight(), 32);
        // The caller owns the decoded image and has to release it.
        image->release();
    }

    const std::string wide = (std::filesystem::temp_directory_path() / "particle-wide.png").string();
    // One pixel over the limit in width but a single row high, so the length of a side is at fault
    // and not the amount of data. Each pixel takes four bytes.
    ASSERT_TRUE(hostkit::writePng(wide, ParticleSystem::MAX_EMBEDDED_SIDE + 1, 1,
        std::vector<uint8_t>((ParticleSystem::MAX_EMBEDDED_SIDE + 1) * 4, 255)));
    const std::vector<uint8_t> widePng = testsupport::readFileBytes(wide);
    std::filesystem::remove(wide);

    // The cases fail at different stages: the bare PNG decodes as base64 but is not compressed,
    // the packed "hello" unpacks but is no image, and the wide PNG is an image with too long a
    // side. The overlong text consists of valid base64 characters, leaving its length as the
    // complaint.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "not base64"},
        {"%%%%", "not base64"},
        {testsupport::base64Text(sparkPng()), "not gzip or zlib data"},
        {embedded({'h', 'e', 'l', 'l', 'o'}), "not an image"},
        {std::string(ParticleSystem::MAX_EMBEDDED_TEXT + 4, 'A'), "too long"},
        {embedded(widePng), "larger than the size limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        lines().clear();
        EXPECT_EQ(ParticleSystem::decodeEmbeddedImage(c.text, "fx/bad.plist"), nullptr);
        EXPECT_TRUE(logged("fx/bad.plist"));
        EXPECT_TRUE(logged(c.why));
    }
}

} // namespace
