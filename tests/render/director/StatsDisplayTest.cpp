/*
 * Checks the Director's on-screen statistics: three text labels drawn from one digit strip held in
 * the texture cache. Some tests call createStatsLabel() directly and inspect labels, positions and
 * reference counts; others run a scene with ticks and compare label text or read pixels back from
 * the frame. The display is built on demand, so switching it on does not fill the cache until a
 * tick or a direct call follows. The last test stands apart from the fixture because it creates
 * and destroys the Director itself.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelAtlas.h"
#include "hostkit/PngWriter.h"
#include "tests/render/director/DirectorFixture.h"

namespace {

using directortest::DirectorTest;
using engine::LabelAtlas;

// Cache key under which the Director stores the strip; a lookup that returns null means that it
// has not been built.
constexpr const char* kStripKey = "/eng_fps_images";

class StatsDisplayTest : public DirectorTest {
protected:
    // Empties the current release pool, so that a reference count read afterwards no longer
    // includes references waiting there.
    static void drainPool() { engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear(); }

    // A warm background over the whole window, so the labels show against a scene.
    void runBackground()
    {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(200, 120, 60, 255)));
        director()->runWithScene(scene);
    }

    // Pixels of the window's lower-left corner (GL coordinates) that are near white:
    // the labels' glyphs, never the background.
    int whitePixels(int x, int y, int width, int height) const
    {
        // The width is widened to size_t before the multiplication, so the byte count isn't
        // computed in int.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // All three channels must exceed 230. The background (200, 120, 60) fails on each, and
            // a glyph edge that is half white over it has a blue of about 157, so blended edges
            // aren't counted either.
            count += rgba[i] > 230 && rgba[i + 1] > 230 && rgba[i + 2] > 230 ? 1 : 0;
        }
        return count;
    }

    // Saves the frame when SAVLEN_TEST_SCREENSHOTS names a folder (to look at it).
    void keepScreenshot(const char* name) const
    {
        const char* folder = std::getenv("SAVLEN_TEST_SCREENSHOTS");
        if (folder == nullptr) {
            return;
        }
        const int w = surface()->width();
        const int h = surface()->height();
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        std::vector<uint8_t> topFirst(rgba.size());
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int row = 0; row < h; ++row) {
            // GL returns the bottom row first while the picture is written top row first, so rows
            // are mirrored: with h = 510, row 0 lands in row 509 and row 509 in row 0.
            std::copy(rgba.begin() + static_cast<long>(row) * w * 4, rgba.begin() + static_cast<long>(row + 1) * w * 4,
                topFirst.begin() + static_cast<long>(h - 1 - row) * w * 4);
        }
        hostkit::writePng(std::string(folder) + "/" + name, w, h, topFirst);
    }
};

TEST_F(StatsDisplayTest, TheStripIsUploadedOnlyOnceStatisticsAreSwitchedOn)
{
    ASSERT_FALSE(director()->isDisplayStats());
    runBackground();
    tick();
    tick();
    // With statistics off, frames are drawn without either strip or label coming into being.
    EXPECT_EQ(director()->getTextureCache()->getTextureForKey(kStripKey), nullptr);
    EXPECT_EQ(director()->getFPSLabel(), nullptr);
    director()->setDisplayStats(true);
    tick();
    engine::Texture2D* strip = director()->getTextureCache()->getTextureForKey(kStripKey);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(director()->getFPSLabel()->getTexture(), strip);
    // Off and on again: the same strip, not a second upload.
    director()->setDisplayStats(false);
    tick();
    director()->setDisplayStats(true);
    tick();
    // Compares pointers: the strip stayed in the cache while the display was off, and the label
    // uses that same texture.
    EXPECT_EQ(director()->getTextureCache()->getTextureForKey(kStripKey), strip);
    EXPECT_EQ(director()->getFPSLabel()->getTexture(), strip);
}

TEST_F(StatsDisplayTest, LabelsAreStackedInTheLowerLeftCorner)
{
    director()->setDisplayStats(true);
    // Called directly and without a tick, so the labels still hold their starting texts when they
    // are checked below.
    director()->createStatsLabel();
    LabelAtlas* fps = director()->getFPSLabel();
    LabelAtlas* calls = director()->getDrawnBatchesLabel();
    LabelAtlas* vertices = director()->getDrawnVerticesLabel();
    ASSERT_NE(fps, nullptr);
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(fps->getString(), "00.0");
    EXPECT_EQ(calls->getString(), "000");
    EXPECT_EQ(vertices->getString(), "00000");
    const engine::Vec2 origin = director()->getVisibleOrigin();
    EXPECT_EQ(fps->getPosition(), origin);
    // Lines lie 22 units apart from the visible origin upward: 0 for the frame rate, 22 for the
    // calls, 44 for the vertices.
    EXPECT_EQ(calls->getPosition(), origin + engine::Vec2(0.0f, 22.0f));
    EXPECT_EQ(vertices->getPosition(), origin + engine::Vec2(0.0f, 44.0f));
    EXPECT_TRUE(fps->isIgnoreContentScaleFactor());

    engine::Texture2D* strip = director()->getTextureCache()->getTextureForKey(kStripKey);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(fps->getTexture(), strip);
    EXPECT_EQ(strip->getPixelFormat(), engine::Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(strip->getPixelsHigh(), 32);
    // The strip starts at '.' with 12 pixels a character, and 'v' is the highest character code in
    // that text: (118 - 46 + 1) * 12 = 876 pixels.
    EXPECT_GE(strip->getPixelsWide(), ('v' - '.' + 1) * 12) << "wide enough for \"GL verts:\"";
    // The strip is RGBA4444, but the default format that later textures take must be RGBA8888 once
    // the labels are built.
    EXPECT_EQ(engine::Texture2D::getDefaultAlphaPixelFormat(), engine::Texture2D::PixelFormat::RGBA8888)
        << "the default format is restored";
}

TEST_F(StatsDisplayTest, RebuildingReplacesLabelsAndStrip)
{
    director()->setDisplayStats(true);
    director()->createStatsLabel();
    // Clears out references left in the pool by the first build, before the test takes its own.
    drainPool();
    engine::Texture2D* oldStrip = director()->getTextureCache()->getTextureForKey(kStripKey);
    ASSERT_NE(oldStrip, nullptr);
    // The test's own reference keeps the old strip alive through the rebuild, so its count can be
    // read: 1 then means that this is the last one.
    oldStrip->retain();
    LabelAtlas* oldLabel = director()->getFPSLabel();
    oldLabel->retain();
    director()->setContentScaleFactor(2.0f);
    director()->createStatsLabel();
    // Without this second drain, references still waiting in the pool could raise the counts
    // checked next.
    drainPool();
    EXPECT_EQ(oldLabel->getReferenceCount(), 1u) << "the Director let go of its old label";
    // The old label goes before the strip is counted, so that nothing it holds is added to the
    // strip's count.
    oldLabel->release();
    EXPECT_EQ(oldStrip->getReferenceCount(), 1u) << "the cache let go of the old strip";
    engine::Texture2D* newStrip = director()->getTextureCache()->getTextureForKey(kStripKey);
    ASSERT_NE(newStrip, nullptr);
    EXPECT_EQ(director()->getFPSLabel()->getTexture(), newStrip);
    // At a content scale factor of 2 the labels shrink to 1 / 2, and the line spacing with them:
    // 22 / 2 = 11.
    EXPECT_FLOAT_EQ(director()->getFPSLabel()->getScale(), 0.5f);
    EXPECT_EQ(director()->getDrawnBatchesLabel()->getPosition().y - director()->getVisibleOrigin().y, 11.0f);
    oldStrip->release();
}

TEST_F(StatsDisplayTest, FiguresFollowTheFramesAndTheRenderer)
{
    director()->setDisplayStats(true);
    runBackground();
    tick();
    tick();
    EXPECT_EQ(director()->getFPSLabel()->getString(), "00.0") << "not yet a tenth of a second";
    // Last render: the background and the three labels.
    const uint64_t drawn = director()->getRenderer()->getDrawnBatches();
    // The labels show the render before the current one, so the count was read ahead of this tick
    // and the text is taken after it.
    tick();
    const std::string calls = director()->getDrawnBatchesLabel()->getString();
    char expected[32];
    // The number is padded to six places: a count of 4 gives "GL calls:" followed by five spaces
    // and the 4.
    std::snprintf(expected, sizeof(expected), "GL calls:%6lu", static_cast<unsigned long>(drawn));
    EXPECT_EQ(calls, expected);
    std::snprintf(expected, sizeof(expected), "GL verts:%6lu",
        static_cast<unsigned long>(director()->getStatsVertices()));
    EXPECT_EQ(director()->getDrawnVerticesLabel()->getString(), expected);
    // With the three ticks above this makes nine frames, about 150 ms, which passes the tenth of a
    // second after which the frame rate is written.
    for (int frame = 0; frame < 6; ++frame) {
        tick();
    }
    EXPECT_EQ(director()->getFPSLabel()->getString(), "60.0 / 0.000") << "16.667 ms frames, no work in them";
    // The frame rate text has grown from "00.0" to twelve characters by now, yet the number of
    // batches stays the same.
    EXPECT_EQ(director()->getDrawnBatchesLabel()->getString(), calls) << "same count, same text";
}

TEST_F(StatsDisplayTest, ShownOnlyWhileSwitchedOn)
{
    runBackground();
    tick();
    tick();
    EXPECT_EQ(whitePixels(0, 0, 200, 80), 0);
    director()->setDisplayStats(true);
    // Eight frames of 16.667 ms are about 133 ms, enough for the frame rate to replace its
    // starting text.
    for (int frame = 0; frame < 8; ++frame) {
        tick();
    }
    keepScreenshot("stats-display.png");
    const int shown = whitePixels(0, 0, 200, 80);
    EXPECT_GT(shown, 300) << "three lines of white figures";
    // This area, the one below and the 200 x 80 corner together cover the 850 x 510 window. The
    // longest line has 15 characters of 12 pixels, 180 in all, which leaves 20 pixels to spare.
    EXPECT_EQ(whitePixels(0, 80, 850, 430), 0) << "nothing above the three lines";
    EXPECT_EQ(whitePixels(200, 0, 650, 80), 0) << "the longest line ends before x = 200";
}

TEST(StatsDisplayConfigurationTest, DisplayFpsKeySwitchesTheDisplayOn)
{
    // The key is set after the old Director is gone and before the new one is made. The order
    // matters: as the second half shows, a setting does not outlast destroyInstance().
    engine::Director::destroyInstance();
    engine::Configuration::getInstance()->setValue("engine.display_fps", engine::Variant(true));
    EXPECT_TRUE(engine::Director::getInstance()->isDisplayStats());
    engine::Director::destroyInstance();
    EXPECT_FALSE(engine::Director::getInstance()->isDisplayStats());
    // Leaves no Director behind for whatever test runs next.
    engine::Director::destroyInstance();
}

} // namespace
