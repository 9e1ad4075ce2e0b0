#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/SpriteFrameCache.h"
#include "tests/render/editor-data/ArmatureRenderTest.h"

namespace {

using engine::SpriteFrameCache;

// Armature files name their sprite sheets by image; the manager loads each sheet with
// the file and drops its frames with it.
class ArmatureSpriteSheetTest : public armaturetest::ArmatureRenderTest {
protected:
    void SetUp() override
    {
        ArmatureRenderTest::SetUp();
        writePng("anim/ui/hero.png", 32, 32, std::vector<uint8_t>(32 * 32 * 4, 255));
        writeText("anim/ui/hero.plist", sheetPlist());
        writeText("anim/hero.ExportJson", R"({"armature_data": [{"name": "hero"}],
            "config_file_path": ["ui/hero.png"]})");
    }
};

TEST_F(ArmatureSpriteSheetTest, AFileBringsItsSheetsFramesAndTakesThemAway)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("anim/ui/hero.plist"));
    ASSERT_NE(cache->getSpriteFrameByName("red.png"), nullptr);

    manager()->removeArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("anim/ui/hero.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);

    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("anim/ui/hero.plist"));
    EXPECT_NE(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_NE(manager()->getArmatureData("hero"), nullptr);
}

} // namespace
