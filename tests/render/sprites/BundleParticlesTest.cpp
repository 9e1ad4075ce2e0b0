// The generated particle effects as the particle system reads them: each plist
// configures a system with its texture (from a file beside it or embedded), emits,
// and draws something where the emitter stands.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "hostkit/Bundle.h"
#include "tests/render/sprites/SpriteRenderTest.h"

namespace {

namespace fs = std::filesystem;

class BundleParticlesTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        // The base SetUp has just pointed the root at its temporary folder, so this must come
        // after it. FileUtils is then dropped so that the next use starts with the new root.
        hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
        engine::FileUtils::destroyInstance();
    }
};

TEST_F(BundleParticlesTest, EveryEffectLoadsEmitsAndDraws)
{
    const fs::path folder = fs::path(ENGINE_BUNDLE_RESOURCES) / "animation" / "effect";
    std::vector<std::string> plists;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".plist") {
            // The folder is listed by its full path, but the effect is named relative to the
            // resource root.
            plists.push_back("animation/effect/" + entry.path().filename().string());
        }
    }
    // Without a minimum, an empty folder would let the loop below pass with nothing checked.
    ASSERT_GE(plists.size(), 4u);
    for (const std::string& plist : plists) {
        SCOPED_TRACE(plist);
        engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(plist);
        ASSERT_NE(system, nullptr);
        ASSERT_NE(system->getTexture(), nullptr) << "no texture";
        // The centre of the 850 x 510 window.
        system->setPosition(engine::Vec2(425.0f, 255.0f));
        // Twelve steps of 1/60 s give 0.2 s of emission, driven by hand without a scheduler.
        for (int i = 0; i < 12; ++i) {
            system->update(1.0f / 60.0f);
        }
        EXPECT_GT(system->getParticleCount(), 0);
        clear(0, 0, 0);
        renderFrame(system);
        int lit = 0;
        // Samples every fourth pixel of a 200 x 200 square around the emitter, 2500 in total. The
        // background is black, so a channel sum above 60 comes from a particle.
        for (int y = 155; y < 355; y += 4) {
            for (int x = 325; x < 525; x += 4) {
                const auto pixel = pixelAtGL(x, y);
                lit += pixel[0] + pixel[1] + pixel[2] > 60 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 0) << "nothing drawn around the emitter";
        // Frees this effect before the next is created; the system pointer is not used again.
        drainPool();
    }
}

} // namespace
