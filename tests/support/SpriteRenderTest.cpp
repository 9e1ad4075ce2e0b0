/*
 * Surrounds the render fixture with a temporary resource folder and empty caches, so images a test
 * writes are loaded from its own files. SetUp() points the bundle at the folder before any cache
 * is rebuilt, and TearDown() undoes the changes. The free functions build and rearrange RGBA
 * buffers to feed writePng() and sheet layouts.
 */
#include "tests/support/SpriteRenderTest.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "hostkit/Bundle.h"
#include "hostkit/PngWriter.h"

namespace spritetest {

namespace {

void resetCaches()
{
    engine::SpriteFrameCache::destroyInstance();
    engine::AnimationCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}

} // namespace

void SpriteRenderTest::SetUp()
{
    ASSERT_FALSE(_folder.path().empty()) << "no temporary folder";
    hostkit::Bundle::setResourceRoot(_folder.path());
    resetCaches();
    // Remembered before it is changed below; the default is static and would otherwise carry over
    // into later tests.
    _previousFormat = static_cast<int>(engine::Texture2D::getDefaultAlphaPixelFormat());
    RenderFixture::SetUp();
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);
}

void SpriteRenderTest::TearDown()
{
    drainPool();
    // Done before the base TearDown() destroys the Director. The failure picture taken there is
    // unaffected, since it reads pixels already drawn.
    resetCaches();
    RenderFixture::TearDown();
    engine::Texture2D::setDefaultAlphaPixelFormat(static_cast<engine::Texture2D::PixelFormat>(_previousFormat));
    hostkit::Bundle::setResourceRoot("");
}

void SpriteRenderTest::writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) const
{
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(hostkit::writePng(_folder.fileInNewFolders(name), width, height, rgba)) << name;
}

void SpriteRenderTest::writeText(const std::string& name, const std::string& text) const
{
    _folder.write(name, text);
}

::testing::AssertionResult rgbNear(const std::array<uint8_t, 4>& pixel, int r, int g, int b, int tolerance)
{
    return testsupport::rgbNear(pixel, r, g, b, tolerance);
}

std::vector<uint8_t> quadrantImage(int width, int height)
{
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The inner division must come first, as it yields 0 or 1. In a 4 x 4 image, x = 3, y
            // = 1 gives 0 * 2 + 1, green.
            const uint8_t* c = colours[(y * 2 / height) * 2 + x * 2 / width];
            rgba.insert(rgba.end(), c, c + 4);
        }
    }
    return rgba;
}

std::vector<uint8_t> turnedClockwise(const std::vector<uint8_t>& rgba, int width, int height)
{
    // The turned image is height wide and width high; its row r, column c is the
    // source's row (height - 1 - c), column r.
    std::vector<uint8_t> turned(rgba.size());
    for (int r = 0; r < width; ++r) {
        for (int c = 0; c < height; ++c) {
            // For a source 2 wide and 3 high, with rows AB, CD, EF, the result has rows ECA and
            // FDB.
            const size_t from = (static_cast<size_t>(height - 1 - c) * width + r) * 4;
            const size_t to = (static_cast<size_t>(r) * height + c) * 4;
            std::copy(rgba.begin() + from, rgba.begin() + from + 4, turned.begin() + to);
        }
    }
    return turned;
}

void blit(std::vector<uint8_t>& target, int targetWidth, const std::vector<uint8_t>& source, int width, int height,
    int x, int y)
{
    for (int row = 0; row < height; ++row) {
        const size_t from = static_cast<size_t>(row) * width * 4;
        // The source must fit inside the target, as nothing is clipped. At (1, 1) in a target 4
        // wide, the first row lands at byte 20. Alpha is copied, not blended.
        const size_t to = (static_cast<size_t>(y + row) * targetWidth + x) * 4;
        std::copy(source.begin() + from, source.begin() + from + width * 4, target.begin() + to);
    }
}

} // namespace spritetest
