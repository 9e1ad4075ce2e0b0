/*
 * Loads particle systems from property lists or builds them in code, advances them by explicit
 * update calls and checks their quads, particle counts and rendered pixels. Because the tests
 * choose the time steps themselves, directly or through play, the simulated time does not depend
 * on a clock. Quads carry corners, colours and texture coordinates, and several tests read them
 * without rendering. The fixture copies its lists and image into the resource folder before each
 * test, and has helpers for a still one-particle system and for a list that embeds its own
 * texture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "tests/support/PackedBytes.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::Color4F;
using engine::ParticleSystem;
using engine::ParticleSystemQuad;
using engine::TexturedQuad;
using engine::Vec2;
using spritetest::rgbNear;

const std::string kFixtures = TEST_FIXTURES_DIR "/particles";

::testing::AssertionResult at(const engine::Vec3& vertex, float x, float y)
{
    // Rotated corners come from sines and cosines, so they are compared with a small tolerance.
    // The z value is left out, and the quad test checks it separately.
    if (std::abs(vertex.x - x) < 1e-4f && std::abs(vertex.y - y) < 1e-4f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << vertex.x << ", " << vertex.y << ") is not (" << x << ", " << y
                                         << ")";
}

// The authored fixtures under particles/ in the resource folder.
class ParticleSystemQuadTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        const std::filesystem::path target = std::filesystem::path(resourceDir()) / "particles";
        std::filesystem::create_directories(target);
        // copy_file throws when the target already exists, so the resource folder must not hold
        // these names yet when a test starts.
        for (const char* name : {"fire.plist", "burst.plist", "spark.png"}) {
            std::filesystem::copy_file(kFixtures + "/" + name, target / name);
        }
    }

    // Runs the system's own updates for the seconds, a frame at a time.
    static void play(ParticleSystem* system, float seconds)
    {
        // Steps are a fixed 1/60 s, and one more is taken while t is still below the limit, so the
        // time played can pass the requested seconds by up to a frame.
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            system->update(1.0f / 60.0f);
        }
    }

    // A one-particle system that shows a still square of the colour and size at (x, y).
    static ParticleSystemQuad* square(const Color4F& color, float size, float spin, float x, float y)
    {
        // With a pool of one, equal start and end values and a life of 10 s, the single particle
        // looks the same in any frame a test renders.
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(1);
        system->setStartColor(color);
        system->setEndColor(color);
        system->setStartSize(size);
        system->setEndSize(size);
        system->setStartSpin(spin);
        system->setEndSpin(spin);
        system->setLife(10.0f);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        system->setEmissionRate(100.0f);
        system->setPosition(Vec2(x, y));
        // Comes after all the setters so that the particle is born with their values. At 100 per
        // second, 0.02 s is time enough for one particle, and the pool size prevents a second.
        system->update(0.02f);
        return system;
    }

    // A list of an empty-named texture embedded from an image of one colour.
    void writeEmbeddedList(const std::string& name, uint8_t r, uint8_t g, uint8_t b) const
    {
        // The list embeds a whole PNG file, not raw pixels: 16 opaque pixels are written as a 4 x
        // 4 image, read back as file bytes, gzipped and turned into base64 text. A later call
        // overwrites solid.png, but lists already written keep their own copy of the bytes.
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 16; ++i) {
            rgba.insert(rgba.end(), {r, g, b, 255});
        }
        writePng("solid.png", 4, 4, rgba);
        const std::string text = testsupport::base64Text(
            testsupport::deflated(testsupport::readFileBytes(resourceDir() + "/solid.png"), testsupport::GZIP_STREAM));
        writeText(name,
            "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>40</integer>"
            "<key>particleLifespan</key><real>5</real><key>duration</key><real>-1</real>"
            "<key>startParticleSize</key><real>30</real><key>finishParticleSize</key><real>-1</real>"
            "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>"
            "<key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>"
            "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>"
            "<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>1</real>"
            "<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>771</integer>"
            "<key>textureFileName</key><string></string><key>textureImageData</key><string>"
                + text + "</string></dict></plist>");
    }
};

TEST_F(ParticleSystemQuadTest, FireFromItsListBurnsWithOneDrawCall)
{
    ParticleSystemQuad* fire = ParticleSystemQuad::create("particles/fire.plist");
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(fire->getTexture(), nullptr);
    EXPECT_EQ(fire->getTexture()->getPixelsWide(), 32);
    EXPECT_EQ(fire->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_FALSE(fire->isOpacityModifyRGB());
    EXPECT_EQ(fire->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 250>");

    // A fixed seed gives the same flame on each run, which the particle count and the pixel limits
    // below depend on.
    fire->setRandomSeed(1);
    engine::Node* root = engine::Node::create();
    root->addChild(fire);
    play(fire, 1.0f);
    clear(0, 0, 0);
    renderFrame(root);
    EXPECT_GT(fire->getParticleIndex(), 100);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // Every live particle but those faded out entirely, which add nothing under this blend.
    uint64_t showing = 0;
    for (int i = 0; i < fire->getParticleIndex(); ++i) {
        const engine::TexturedQuad& quad = fire->getQuads()[i];
        // The four alphas are combined with OR, so a quad counts as soon as one corner has any
        // alpha. Each counted quad must add exactly six drawn vertices, which means that fully
        // faded quads were left out of the draw.
        showing += (quad.tl.colors.a | quad.bl.colors.a | quad.tr.colors.a | quad.br.colors.a) != 0 ? 1 : 0;
    }
    EXPECT_GT(showing, 100u);
    EXPECT_EQ(renderer->getDrawnVertices(), showing * 6u);
    // A white-hot core just above the emitter at (300, 120), orange tongues above it,
    // nothing far from it.
    const auto core = pixelAtGL(300, 135);
    EXPECT_GE(core[0], 250);
    EXPECT_GE(core[1], 200);
    const auto tongue = pixelAtGL(300, 175);
    EXPECT_GE(tongue[0], 200);
    // Red above green above blue is what makes the tongue orange; the exact values are left open.
    EXPECT_GT(tongue[0], tongue[1]);
    EXPECT_GT(tongue[1], tongue[2]);
    EXPECT_TRUE(rgbNear(pixelAtGL(700, 450), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(300, 20), 0, 0, 0));
}

TEST_F(ParticleSystemQuadTest, BurstFindsItsImageNextToTheListAndLeavesWhenDone)
{
    ParticleSystemQuad* burst = ParticleSystemQuad::create("particles/burst.plist");
    ASSERT_NE(burst, nullptr);
    burst->setRandomSeed(1);
    // The texture is looked up under the list's folder plus the image name, which shows that the
    // name was resolved relative to the list and that the texture went through the cache.
    EXPECT_EQ(burst->getTexture(), engine::TextureCache::getInstance()->getTextureForKey("particles/spark.png"));
    EXPECT_EQ(burst->getBlendFunc(), BlendFunc::PREMULTIPLIED_ALPHA);
    EXPECT_TRUE(burst->isOpacityModifyRGB());

    engine::Node* root = engine::Node::create();
    root->addChild(burst);
    burst->setAutoRemoveOnFinish(true);
    play(burst, 0.2f);
    // 0.2 s is past the 0.1 s of emission, so the system is inactive while its sparks are still
    // alive.
    EXPECT_FALSE(burst->isActive());
    // 0.1 s (seven frames) at 500 / 0.9 per second.
    const int sparks = burst->getParticleCount();
    // 500 / 0.9 is about 556 per second, or 9.26 per frame; seven frames give about 64.8. The
    // bounds leave room for rounding on either side.
    EXPECT_GE(sparks, 60);
    EXPECT_LE(sparks, 66);
    play(burst, 0.3f);
    // Emission has ended, so the count can fall but not rise, and the node stays with its parent
    // until the last spark has gone.
    EXPECT_LE(burst->getParticleCount(), sparks);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    play(burst, 1.5f);
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemQuadTest, QuadsHoldCornersIndicesAndColours)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(2);
    const std::vector<GLushort> indices(system->getIndices(), system->getIndices() + 12);
    // Each quad has four vertices and six indices. Its two triangles share the edge between the
    // second and third vertex, and the next quad repeats the pattern with 4 added.
    EXPECT_EQ(indices, (std::vector<GLushort>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));

    // Value-initialised, so rotation and the fields not set below start at zero.
    ParticleSystem::Particle particle{};
    particle.size = 10.0f;
    particle.color = Color4F(1.0f, 0.5f, 0.0f, 0.5f);
    // Both calls below write the first quad, so this one reference shows the result of each.
    const TexturedQuad& quad = system->getQuads()[0];

    system->updateQuadWithParticle(&particle, Vec2(100.0f, 50.0f));
    // Size 10 reaches 5 to each side of the given position: 95 to 105 and 45 to 55.
    EXPECT_TRUE(at(quad.bl.vertices, 95.0f, 45.0f));
    EXPECT_TRUE(at(quad.tr.vertices, 105.0f, 55.0f));
    // 0.5 * 255 = 127.5 is cut off to 127, not rounded up.
    EXPECT_EQ(quad.bl.colors, Color4B(255, 127, 0, 127));

    // A quarter turn clockwise.
    particle.rotation = 90.0f;
    system->setOpacityModifyRGB(true);
    system->updateQuadWithParticle(&particle, Vec2(100.0f, 50.0f));
    // A clockwise quarter turn takes an offset (x, y) to (y, -x), so the bottom-left corner at
    // (-5, -5) goes to (-5, 5), which is (95, 55).
    EXPECT_TRUE(at(quad.bl.vertices, 95.0f, 55.0f));
    EXPECT_TRUE(at(quad.br.vertices, 95.0f, 45.0f));
    EXPECT_TRUE(at(quad.tr.vertices, 105.0f, 45.0f));
    EXPECT_TRUE(at(quad.tl.vertices, 105.0f, 55.0f));
    for (const Color4B& color : {quad.bl.colors, quad.br.colors, quad.tl.colors, quad.tr.colors}) {
        // The colour is now multiplied by the alpha of 0.5 before conversion: red 127.5 becomes
        // 127, and green 0.5 * 0.5 * 255 = 63.75 becomes 63.
        EXPECT_EQ(color, Color4B(127, 63, 0, 127));
    }
    EXPECT_EQ(quad.bl.vertices.z, 0.0f);
}

TEST_F(ParticleSystemQuadTest, TextureOfTheSameNameOnlyRefreshesCoordinates)
{
    engine::Texture2D* spark = engine::TextureCache::getInstance()->addImage("particles/spark.png");
    ASSERT_NE(spark, nullptr);
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(3);
    system->setTexture(spark);
    EXPECT_TRUE(system->isOpacityModifyRGB());
    // Looking at the last of three quads shows that the coordinates were written to the whole pool
    // and not just to live particles, of which there are none here.
    const TexturedQuad& last = system->getQuads()[2];
    EXPECT_EQ(last.bl.texCoords.u, 0.0f);
    // v grows downwards through the image, so the bottom corners hold 1 and the top corners 0.
    EXPECT_EQ(last.bl.texCoords.v, 1.0f);
    EXPECT_EQ(last.tr.texCoords.u, 1.0f);
    EXPECT_EQ(last.tr.texCoords.v, 0.0f);

    // Additive is set first as a marker: if setting the same texture again also chose a new blend,
    // it would be lost.
    system->setBlendAdditive(true);
    const unsigned int references = spark->getReferenceCount();
    system->setTextureWithRect(spark, engine::Rect(16.0f, 0.0f, 16.0f, 8.0f));
    EXPECT_EQ(spark->getReferenceCount(), references);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
    // The rectangle starts at 16 of 32 pixels, so u runs from 0.5 to 1. Its height of 8 puts the
    // bottom at v = 8 / 32 = 0.25.
    EXPECT_EQ(last.bl.texCoords.u, 0.5f);
    EXPECT_EQ(last.bl.texCoords.v, 0.25f);
    EXPECT_EQ(last.tr.texCoords.u, 1.0f);
    EXPECT_EQ(last.tr.texCoords.v, 0.0f);

    // A straight-alpha texture under the premultiplied blend switches to straight alpha.
    const unsigned char pixels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, false));
    engine::Texture2D* straight = engine::TextureCache::getInstance()->addImage(image, "straight");
    // Gives up the reference that came with new; the test uses only the texture from here on.
    image->release();
    system->setBlendFunc(BlendFunc::PREMULTIPLIED_ALPHA);
    system->setTexture(straight);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::STRAIGHT_ALPHA);
    EXPECT_FALSE(system->isOpacityModifyRGB());
    // Back at 0 from 0.5: a new texture is shown whole, and the earlier rectangle is dropped.
    EXPECT_EQ(last.bl.texCoords.u, 0.0f);
}

TEST_F(ParticleSystemQuadTest, GrowingEmptiesThePoolAndShrinkingKeepsIt)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(50);
    system->setLife(10.0f);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setEmissionRate(1000.0f);
    // One second at 1000 per second would emit far more than 50, so the pool size is what stops
    // it.
    system->update(1.0f);
    ASSERT_EQ(system->getParticleCount(), 50);

    system->setTotalParticles(80);
    EXPECT_EQ(system->getTotalParticles(), 80);
    // Growing drops the live particles but leaves the system active, so the next update can fill
    // the larger pool.
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_TRUE(system->isActive());
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 80);

    const TexturedQuad* quads = system->getQuads();
    system->setTotalParticles(20);
    // Shrinking must not allocate, so the quad array keeps its address.
    EXPECT_EQ(system->getQuads(), quads);
    system->update(0.01f);
    // The first update after shrinking removes the particles that were live before it, and the
    // following one fills the pool up to the new limit of 20.
    EXPECT_EQ(system->getParticleCount(), 0);
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 20);

    system->setTotalParticles(100000);
    // A request above the limit is cut down to it, and the number asked for appears in the log.
    EXPECT_EQ(system->getTotalParticles(), ParticleSystem::MAX_PARTICLES);
    EXPECT_TRUE(logged("100000"));
}

TEST_F(ParticleSystemQuadTest, UntexturedParticlesArePlainSquaresTurnedByTheirRotation)
{
    engine::Node* root = engine::Node::create();
    root->addChild(square(Color4F::RED, 20.0f, 0.0f, 200.0f, 200.0f));
    root->addChild(square(Color4F::GREEN, 20.0f, 45.0f, 500.0f, 200.0f));
    clear(0, 0, 0);
    renderFrame(root);
    EXPECT_EQ(renderer->getDrawnVertices(), 12u);

    EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 255, 0, 0));
    // 8 from the centre on both axes lies inside the half side of 10, while 13 along one axis lies
    // outside.
    EXPECT_TRUE(rgbNear(pixelAtGL(208, 208), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(213, 200), 0, 0, 0));
    // Turned 45 degrees: a diamond reaching about 14 points along the axes.
    EXPECT_TRUE(rgbNear(pixelAtGL(500, 200), 0, 255, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(512, 200), 0, 255, 0));
    // The same (8, 8) offset is black here: the diamond holds points whose offsets add up to at
    // most 14.1, and these add up to 16.
    EXPECT_TRUE(rgbNear(pixelAtGL(508, 208), 0, 0, 0));
}

TEST_F(ParticleSystemQuadTest, TexturedParticlesArePremultipliedByTheirAlpha)
{
    ParticleSystemQuad* system = square(Color4F(0.0f, 1.0f, 0.0f, 0.5f), 32.0f, 0.0f, 300.0f, 300.0f);
    system->setTexture(engine::TextureCache::getInstance()->addImage("particles/spark.png"));
    system->getTexture()->setAliasTexParameters();
    // The particle was created before the texture was set. A step of zero time rewrites its quad
    // under the texture's premultiplied setting without ageing it.
    system->update(0.0f);
    engine::Node* root = engine::Node::create();
    root->addChild(system);
    clear(0, 0, 0);
    renderFrame(root);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // Half-transparent green over black at the disc's nearly opaque centre, nothing
    // at its transparent corner.
    const auto centre = pixelAtGL(300, 300);
    EXPECT_EQ(centre[0], 0);
    // Full coverage would give 0.5 * 255 = 127.5, and the disc's centre is slightly less than
    // opaque. Green multiplied by alpha twice would be near 64 and fail.
    EXPECT_NEAR(centre[1], 120, 10);
    EXPECT_EQ(centre[2], 0);
    // 15 left and 15 up is still within the quad, which reaches 16 each way, so the black comes
    // from the texture's transparent corner.
    EXPECT_TRUE(rgbNear(pixelAtGL(285, 315), 0, 0, 0));
}

TEST_F(ParticleSystemQuadTest, EmbeddedTexturesAreKeptPerList)
{
    writeEmbeddedList("fx/red.plist", 255, 0, 0);
    writeEmbeddedList("fx/blue.plist", 0, 0, 255);
    ParticleSystemQuad* red = ParticleSystemQuad::create("fx/red.plist");
    ParticleSystemQuad* blue = ParticleSystemQuad::create("fx/blue.plist");
    ParticleSystemQuad* again = ParticleSystemQuad::create("fx/red.plist");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    ASSERT_NE(again, nullptr);
    // The two lists give the same texture name, so a cache keyed by that name alone would hand
    // both the same image. Loading the red list again must still find its first texture.
    EXPECT_NE(red->getTexture(), blue->getTexture());
    EXPECT_EQ(again->getTexture(), red->getTexture());

    red->setPosition(Vec2(100.0f, 100.0f));
    blue->setPosition(Vec2(200.0f, 100.0f));
    engine::Node* root = engine::Node::create();
    root->addChild(red);
    root->addChild(blue);
    red->update(0.3f);
    blue->update(0.3f);
    clear(0, 0, 0);
    renderFrame(root);
    EXPECT_TRUE(rgbNear(pixelAtGL(100, 100), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 100), 0, 0, 255));
    // Two different textures cannot share a batch, so each system needs its own.
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);

    writeText("fx/broken.plist",
        "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>4</integer>"
        "<key>textureImageData</key><string>bm90IGd6aXA=</string></dict></plist>");
    // Data that cannot be unpacked makes the whole creation fail with null and a log entry,
    // instead of giving a system without a texture.
    EXPECT_EQ(ParticleSystemQuad::create("fx/broken.plist"), nullptr);
    EXPECT_TRUE(logged("not gzip or zlib data"));
}

} // namespace
