/*
 * Checks that loading an armature file brings in the sprite sheet it names, that removing the file
 * takes both frames and armature data away, and that it can then be loaded again. The fixture
 * writes an image, its sheet and the armature file into the temporary folder, and the test
 * addresses them by paths relative to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/render/sprites/SpriteRenderTest.h"

namespace {

using engine::SpriteFrameCache;

// Holds a single 4 x 4 frame, which covers the whole image written in SetUp.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>hero-arm.png</key>
        <dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>
              <key>sourceSize</key><string>{4,4}</string><key>rotated</key><false/></dict>
    </dict>
    <key>metadata</key>
    <dict><key>format</key><integer>2</integer></dict>
</dict>
</plist>
)";

// Armature files name their sprite sheets by image; the manager loads each sheet with
// the file and drops its frames with it.
class ArmatureSpriteSheetTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        // The base fixture does not reset this manager, so armatures from an earlier test could
        // otherwise still count as loaded.
        editor::ArmatureDataManager::destroyInstance();
        writePng("anim/ui/hero.png", 4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
        writeText("anim/ui/hero.plist", kSheet);
        // The image path is relative to the armature file's folder: ui/hero.png under anim/ leads
        // to the sheet anim/ui/hero.plist.
        writeText("anim/hero.ExportJson", R"({"armature_data": [{"name": "hero"}],
            "config_file_path": ["ui/hero.png"]})");
    }

    void TearDown() override
    {
        // The manager goes first, while the frame and texture caches that the base TearDown
        // destroys still exist.
        editor::ArmatureDataManager::destroyInstance();
        SpriteRenderTest::TearDown();
    }

    static editor::ArmatureDataManager* manager() { return editor::ArmatureDataManager::getInstance(); }
};

TEST_F(ArmatureSpriteSheetTest, AFileBringsItsSheetsFramesAndTakesThemAway)
{
    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    ASSERT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero-arm.png"), nullptr);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("anim/ui/hero.plist"));

    manager()->removeArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero-arm.png"), nullptr);
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);

    // A removal that dropped the frames but still remembered the file as loaded would fail here.
    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero-arm.png"), nullptr);
    EXPECT_NE(manager()->getArmatureData("hero"), nullptr);
}

} // namespace
