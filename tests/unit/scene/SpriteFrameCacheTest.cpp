/*
 * Loads sprite sheets from fixture plists into the frame cache and checks the frames that come
 * back by name: their rectangles, offsets, rotation, aliases and texture references. The fixture
 * gives each test new cache singletons, a texture and an empty log list. A test adds a sheet,
 * looks frames up through frame(), and searches the collected lines with logged() where something
 * should be refused. The caches are process-wide, so without the fixture a test would see what an
 * earlier one had loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "hostkit/Bundle.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Vec2;

// The log sink is a lambda that captures nothing, so it needs a list it can reach without the
// fixture. The static list outlives each test, which is why SetUp clears it.
std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Matches any part of a line since the last clear, so a test gives only the telling words and does
// not depend on the full wording.
bool logged(const std::string& text)
{
    for (const std::string& line : logLines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

::testing::AssertionResult rectIs(const Rect& rect, float x, float y, float w, float h)
{
    // The result carries the actual rectangle, so a failure prints its four numbers instead of a
    // bare false.
    if (rect.equals(Rect(x, y, w, h))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rect (" << rect.origin.x << ", " << rect.origin.y << ", "
                                         << rect.size.width << ", " << rect.size.height << ")";
}

// Sheets read from the sprite fixtures with a texture that needs no GL; a fresh cache
// and Director per test, log lines collected.
class SpriteFrameCacheTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        hostkit::Bundle::setResourceRoot(TEST_FIXTURES_DIR "/sprites");
        // Dropped after the root changes, so that no state from an earlier root carries over into
        // the lookups of this test.
        engine::FileUtils::destroyInstance();
        SpriteFrameCache::destroyInstance();
        engine::AnimationCache::destroyInstance();
        // The fixture holds the first reference until TearDown; the reference counts checked below
        // include it.
        texture = new engine::Texture2D();
        logLines().clear();
        engine::setLogSink([](const char* line) { logLines().emplace_back(line); });
    }

    void TearDown() override
    {
        engine::setLogSink(nullptr);
        SpriteFrameCache::destroyInstance();
        engine::AnimationCache::destroyInstance();
        texture->release();
        engine::FileUtils::destroyInstance();
        hostkit::Bundle::setResourceRoot("");
        SceneFixture::TearDown();
    }

    SpriteFrameCache* cache() const { return SpriteFrameCache::getInstance(); }
    // Gives nullptr for an unknown name and follows aliases; the test does not own the frame it
    // gets.
    SpriteFrame* frame(const std::string& name) const { return cache()->getSpriteFrameByName(name); }

    engine::Texture2D* texture = nullptr;
};

TEST_F(SpriteFrameCacheTest, EachFormatBuildsItsFrames)
{
    for (const char* sheet : {"format0.plist", "format1.plist", "format2.plist", "format3.plist"}) {
        cache()->addSpriteFramesWithFile(sheet, texture);
        EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    }

    SpriteFrame* old = frame("old.png");
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(rectIs(old->getRectInPixels(), 1, 2, 3.5f, 4));
    EXPECT_FALSE(old->isRotated());
    EXPECT_TRUE(old->getOffsetInPixels().equals(Vec2(0.5f, -1)));
    // A negative original width is taken by its size.
    EXPECT_TRUE(old->getOriginalSizeInPixels().equals(Size(64, 32)));
    EXPECT_EQ(old->getTexture(), texture);

    SpriteFrame* one = frame("one.png");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(rectIs(one->getRectInPixels(), 0, 0, 10, 20));
    EXPECT_FALSE(one->isRotated()) << "format 1 has no rotation";
    EXPECT_TRUE(one->getOffset().equals(Vec2(1, 2)));
    EXPECT_TRUE(one->getOriginalSize().equals(Size(12, 24)));

    SpriteFrame* two = frame("two.png");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(rectIs(two->getRect(), 4, 8, 16, 32));
    EXPECT_TRUE(two->isRotated());
    EXPECT_TRUE(two->getOffset().equals(Vec2(-2, 3)));
    EXPECT_TRUE(two->getOriginalSize().equals(Size(20, 40)));

    // Missing keys read as zero values; a frame that is not a dictionary is skipped.
    SpriteFrame* sparse = frame("sparse.png");
    ASSERT_NE(sparse, nullptr);
    EXPECT_TRUE(rectIs(sparse->getRect(), 0, 0, 0, 0));
    EXPECT_FALSE(sparse->isRotated());
    EXPECT_EQ(frame("notadict.png"), nullptr);
    EXPECT_TRUE(logged("notadict.png"));

    // Format 3: the origin of the texture rectangle with the sprite size.
    SpriteFrame* three = frame("three.png");
    ASSERT_NE(three, nullptr);
    EXPECT_TRUE(rectIs(three->getRect(), 10, 20, 30, 40));
    EXPECT_TRUE(three->isRotated());
    EXPECT_TRUE(three->getOffset().equals(Vec2(1, -1)));
    EXPECT_TRUE(three->getOriginalSize().equals(Size(32, 44)));
    // The same pointer: an alias leads to the frame itself, not to a copy.
    EXPECT_EQ(frame("three-alias"), three);
    EXPECT_TRUE(logged("an alias of frame three.png is not a string"));
}

TEST_F(SpriteFrameCacheTest, FirstSheetWinsAndLaterAliasesReplace)
{
    cache()->addSpriteFramesWithFile("format3.plist", texture);
    SpriteFrame* first = frame("shared.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(frame("shared-alias"), frame("three.png"));

    cache()->addSpriteFramesWithFile("format3-other.plist", texture);
    EXPECT_EQ(frame("shared.png"), first);
    EXPECT_TRUE(rectIs(frame("shared.png")->getRect(), 0, 0, 5, 5));
    // The skipped duplicate brings no alias; the new frame's alias replaces the old one.
    EXPECT_EQ(frame("shared-alias"), frame("other.png"));
    // Guards the comparison above, which two null results would also satisfy.
    EXPECT_NE(frame("other.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, SheetIsReadOnceUntilRemoved)
{
    cache()->addSpriteFramesWithFile("format3.plist", texture);
    SpriteFrame* three = frame("three.png");
    ASSERT_NE(three, nullptr);
    // Replace the frame by hand: a second load of the same name must not read the file.
    SpriteFrame* replacement = SpriteFrame::createWithTexture(texture, Rect(1, 1, 1, 1));
    // Adding a frame directly overwrites the name, unlike a sheet, which leaves a taken name
    // alone.
    cache()->addSpriteFrame(replacement, "three.png");
    cache()->addSpriteFramesWithFile("format3.plist", texture);
    EXPECT_EQ(frame("three.png"), replacement);

    // Removal goes by frame name: it takes out even the replacement that was put in by hand, and
    // it forgets the sheet so that it can be read again.
    cache()->removeSpriteFramesFromFile("format3.plist");
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("format3.plist"));
    EXPECT_EQ(frame("three.png"), nullptr);
    EXPECT_EQ(frame("shared.png"), nullptr);
    // The alias stays but names a frame that is gone.
    EXPECT_EQ(frame("three-alias"), nullptr);

    cache()->addSpriteFramesWithFile("format3.plist", texture);
    ASSERT_NE(frame("three.png"), nullptr);
    // The sheet's own 10, 20, 30, 40 instead of the replacement's 1, 1, 1, 1 proves that the file
    // was read again.
    EXPECT_TRUE(rectIs(frame("three.png")->getRect(), 10, 20, 30, 40));
    EXPECT_EQ(frame("three-alias"), frame("three.png"));
}

TEST_F(SpriteFrameCacheTest, UnusableSheetsAddNothingAndAreNotRecorded)
{
    const struct {
        const char* sheet;
        const char* why;
    } cases[] = {
        {"no-frames.plist", "no \"frames\" dictionary"},
        {"format9.plist", "format 9"},
        {"missing.plist", "could not be read"},
    };
    for (const auto& c : cases) {
        // Cleared per sheet, so a reason logged for the previous one cannot satisfy this check.
        logLines().clear();
        cache()->addSpriteFramesWithFile(c.sheet, texture);
        EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded(c.sheet)) << c.sheet;
        EXPECT_TRUE(logged(c.sheet) && logged(c.why)) << c.sheet;
    }
    EXPECT_EQ(frame("nine.png"), nullptr);

    logLines().clear();
    // The first test loads this same sheet, so the null texture alone is the cause of the refusal
    // here.
    cache()->addSpriteFramesWithFile("format0.plist", static_cast<engine::Texture2D*>(nullptr));
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("format0.plist"));
    EXPECT_EQ(frame("old.png"), nullptr);
    EXPECT_TRUE(logged("format0.plist"));
}

TEST_F(SpriteFrameCacheTest, PointValuesFollowTheContentScaleFactor)
{
    director->setContentScaleFactor(2.0f);
    // The arguments are pixels; the point getters divide them by the factor, so at 2 the width 64
    // reads as 32 and the offset (4, -2) as (2, -1).
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 64, 32), true, Vec2(4, -2), Size(70, 40));
    EXPECT_TRUE(rectIs(frame->getRect(), 0, 0, 32, 16));
    EXPECT_TRUE(rectIs(frame->getRectInPixels(), 0, 0, 64, 32));
    EXPECT_TRUE(frame->getOffset().equals(Vec2(2, -1)));
    EXPECT_TRUE(frame->getOriginalSize().equals(Size(35, 20)));

    // A clone keeps the pixel values, the flag and the texture.
    SpriteFrame* copy = frame->clone();
    EXPECT_NE(copy, frame);
    EXPECT_TRUE(rectIs(copy->getRectInPixels(), 0, 0, 64, 32));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_EQ(copy->getTexture(), texture);
    // One reference each for the fixture, the frame and its clone.
    EXPECT_EQ(texture->getReferenceCount(), 3u);

    // The factor is a divisor, so zero is refused and the previous 2 stays.
    director->setContentScaleFactor(0.0f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.0f);
}

TEST_F(SpriteFrameCacheTest, DestroyingTheCachesReleasesTheirFrames)
{
    cache()->addSpriteFramesWithFile("format1.plist", texture);
    auto* animation = engine::Animation::create();
    animation->addSpriteFrame(frame("one.png"));
    animation->addSpriteFrame(nullptr);
    engine::AnimationCache::getInstance()->addAnimation(animation, "walk");
    EXPECT_EQ(animation->getFrames().size(), 1u);
    EXPECT_EQ(engine::AnimationCache::getInstance()->getAnimation("walk"), animation);
    EXPECT_EQ(engine::AnimationCache::getInstance()->getAnimation("run"), nullptr);

    // Empties the pool, so that the frame and the animation live on only through the caches.
    drainPool();
    const unsigned int held = texture->getReferenceCount();
    // The fixture and the one frame, which both caches lead to; only when both are gone does the
    // count fall to 1.
    EXPECT_EQ(held, 2u);
    SpriteFrameCache::destroyInstance();
    engine::AnimationCache::destroyInstance();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("one.png"), nullptr);
}

} // namespace
