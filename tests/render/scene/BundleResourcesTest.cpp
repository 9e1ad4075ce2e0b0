// The generated bundle as the engine reads it: every sprite sheet loads through the
// sprite frame cache, every frame lies inside its texture and draws the pixels of the
// picture packed for it, every picture file decodes, every particle effect runs.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "hostkit/Bundle.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

namespace fs = std::filesystem;

// The extension includes its dot and is compared with case. Names are relative to the resource
// root, the form the tests hand to the engine, and are sorted because directory iteration has no
// fixed order.
std::vector<std::string> bundleFiles(const std::string& extension)
{
    std::vector<std::string> names;
    const fs::path root(ENGINE_BUNDLE_RESOURCES);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            names.push_back(entry.path().lexically_relative(root).string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An opaque pixel of the picture well inside it (x, y from its top left), or false.
bool opaqueInside(const engine::Image& image, int x0, int y0, int w, int h, int& px, int& py)
{
    // The data is indexed as four bytes per pixel with alpha last, so the image must be decoded to
    // that layout first.
    const unsigned char* data = image.getData();
    const int cx = x0 + w / 2;
    const int cy = y0 + h / 2;
    // Searches squares that grow from the centre, so a hit lies near the middle. A 40x20 picture
    // tries radii 0 to 17; one whose longer side is under 6 pixels tries none and returns false.
    for (int radius = 0; radius < std::max(w, h) / 2 - 2; ++radius) {
        for (int y = cy - radius; y <= cy + radius; ++y) {
            for (int x = cx - radius; x <= cx + radius; ++x) {
                // The square can outgrow the shorter side. The two-pixel margin drops such points
                // and keeps the 3x3 neighbourhood below within the picture.
                if (x < x0 + 2 || y < y0 + 2 || x >= x0 + w - 2 || y >= y0 + h - 2) {
                    continue;
                }
                bool solid = true; // the pixel and its neighbours, so filtering cannot blur it
                for (int dy = -1; dy <= 1 && solid; ++dy) {
                    for (int dx = -1; dx <= 1 && solid; ++dx) {
                        solid = data[((y + dy) * image.getWidth() + x + dx) * 4 + 3] == 255;
                    }
                }
                if (solid) {
                    // These are coordinates in the whole image, not in the picture, and they are
                    // written only on success.
                    px = x;
                    py = y;
                    return true;
                }
            }
        }
    }
    return false;
}

class BundleResourcesTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        // The root is set before the old FileUtils instance goes, so the next getInstance call
        // starts with the bundle's root in place.
        hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
        engine::FileUtils::destroyInstance();
    }
};

// Each sheet's texture is decoded a second time here, apart from the cache, to serve as the
// reference. For each frame a solid pixel is picked in that reference, the frame is drawn as a
// sprite, and the same pixel is read back from the screen.
TEST_F(BundleResourcesTest, EverySheetLoadsAndDrawsItsPictures)
{
    int sheets = 0;
    for (const std::string& plist : bundleFiles(".plist")) {
        engine::VariantMap dictionary = engine::FileUtils::getInstance()->getValueMapFromFile(plist);
        if (dictionary.count("frames") == 0) {
            continue; // a particle or another property list
        }
        ++sheets;
        SCOPED_TRACE(plist);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
        // The texture name in the metadata is resolved against the plist's own location.
        const std::string texturePath = engine::FileUtils::getInstance()->fullPathFromRelativeFile(
            dictionary["metadata"].asValueMap()["textureFileName"].asString(), plist);
        engine::Image image;
        // Read as the texture cache reads it, compared in RGBA order.
        image.setPrefersBGRA(true);
        ASSERT_TRUE(image.initWithImageFile(texturePath));
        // The reference must end up in R, G, B order because expected[0] to expected[2] are
        // compared with the screen in that order.
        image.swapToRGBA();
        // Loading the sheet returns no result that is checked here; a refusal is noticed by the
        // plist's name in the log.
        ASSERT_FALSE(logged(plist)) << "the sheet was refused";
        for (const auto& [name, value] : dictionary["frames"].asValueMap()) {
            SCOPED_TRACE(name);
            engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(frame->getTexture(), nullptr);
            const engine::Rect rect = frame->getRectInPixels();
            // The pixel mapping further down assumes an upright frame, as a rotated one would swap
            // its width and height in the sheet.
            EXPECT_FALSE(frame->isRotated());
            EXPECT_GE(rect.getMinX(), 0.0f);
            EXPECT_GE(rect.getMinY(), 0.0f);
            EXPECT_LE(rect.getMaxX(), static_cast<float>(frame->getTexture()->getPixelsWide()));
            EXPECT_LE(rect.getMaxY(), static_cast<float>(frame->getTexture()->getPixelsHigh()));

            const int x0 = static_cast<int>(rect.origin.x);
            const int y0 = static_cast<int>(rect.origin.y);
            const int w = static_cast<int>(rect.size.width);
            const int h = static_cast<int>(rect.size.height);
            int px = 0;
            int py = 0;
            if (!opaqueInside(image, x0, y0, w, h, px, py)) {
                continue; // a faint picture (a glow) has no pixel to compare exactly
            }
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
            ASSERT_NE(sprite, nullptr);
            // With the anchor at zero, the picture's lower left corner, not its centre, sits at
            // (20, 20).
            sprite->setAnchorPoint(engine::Vec2::ZERO);
            sprite->setPosition(engine::Vec2(20.0f, 20.0f));
            clear(0, 0, 0);
            renderFrame(sprite);
            const unsigned char* expected = image.getData() + (py * image.getWidth() + px) * 4;
            // Image rows count down and GL rows count up, so the row is mirrored within the
            // picture: in one 10 high, row 2 from the top is read at 20 + 7 = 27. The last
            // argument allows a small difference per channel.
            EXPECT_TRUE(spritetest::rgbNear(pixelAtGL(20 + px - x0, 20 + (y0 + h - 1 - py)), expected[0], expected[1],
                expected[2], 3))
                << "picture pixel (" << px - x0 << ", " << py - y0 << ")";
            // Draining once per frame keeps autoreleased objects from piling up over all the
            // sheets.
            drainPool();
        }
    }
    // Without this, a bundle in which no sheet was found would pass with nothing tested.
    EXPECT_GE(sheets, 1);
}

TEST_F(BundleResourcesTest, EveryPictureDecodes)
{
    // Counts the PNG files only; the .txz loop does not add to it.
    int pictures = 0;
    // Sheets' textures hold BGRA pixels, which the texture cache asks for.
    for (const std::string& name : bundleFiles(".txz")) {
        SCOPED_TRACE(name);
        engine::Image image;
        image.setPrefersBGRA(true);
        EXPECT_TRUE(image.initWithImageFile(name));
        EXPECT_TRUE(image.isSwappedToBGRA());
        EXPECT_TRUE(image.isPremultipliedAlpha());
    }
    for (const std::string& name : bundleFiles(".png")) {
        SCOPED_TRACE(name);
        engine::Image image;
        EXPECT_TRUE(image.initWithImageFile(name));
        EXPECT_GT(image.getWidth(), 0);
        ++pictures;
    }
    EXPECT_GE(pictures, 1);
}

// Each particle plist configures a system with its texture (from a file beside it or
// embedded), emits, and draws something where the emitter stands.
TEST_F(BundleResourcesTest, EveryParticleEffectLoadsEmitsAndDraws)
{
    // Only this folder is listed, without its subfolders, and each name is rebuilt relative to the
    // resource root.
    const fs::path folder = fs::path(ENGINE_BUNDLE_RESOURCES) / "animation" / "effect";
    std::vector<std::string> plists;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".plist") {
            plists.push_back("animation/effect/" + entry.path().filename().string());
        }
    }
    ASSERT_GE(plists.size(), 4u);
    for (const std::string& plist : plists) {
        SCOPED_TRACE(plist);
        engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(plist);
        ASSERT_NE(system, nullptr);
        ASSERT_NE(system->getTexture(), nullptr) << "no texture";
        system->setPosition(engine::Vec2(425.0f, 255.0f));
        // Twelve steps of 1/60 second advance the effect by 0.2 seconds, driven by hand so that no
        // frame timing matters.
        for (int i = 0; i < 12; ++i) {
            system->update(1.0f / 60.0f);
        }
        EXPECT_GT(system->getParticleCount(), 0);
        clear(0, 0, 0);
        renderFrame(system);
        int lit = 0;
        // Samples each fourth pixel of a 200x200 square centred on the emitter at (425, 255), 2500
        // points in all.
        for (int y = 155; y < 355; y += 4) {
            for (int x = 325; x < 525; x += 4) {
                const auto pixel = pixelAtGL(x, y);
                // The three channels are summed before the comparison: (20, 20, 20) gives 60 and
                // is not counted, (21, 20, 20) is. The background is black, so a lit point comes
                // from the particles.
                lit += pixel[0] + pixel[1] + pixel[2] > 60 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 0) << "nothing drawn around the emitter";
        drainPool();
    }
}

} // namespace
