#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/render/editor-data/ArmatureRenderTest.h"
#include "tests/support/LogCapture.h"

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

// The sheets' images decode beside the file's parsing, yet the load returns with every
// good sheet uploaded and its frames on it; a sheet whose image is broken or missing is
// reported once and adds nothing, and the sheets after it still load.
TEST_F(ArmatureSpriteSheetTest, ALoadReturnsWithItsSheetsUploadedAndReportsABadOneOnce)
{
    writeText("anim/ui/broken.plist", sheetPlist());
    writeText("anim/ui/broken.png", "not an image at all");
    writeText("anim/ui/gone.plist", sheetPlist());
    writeText("anim/heroes.ExportJson", R"({"armature_data": [{"name": "heroes"}],
        "config_file_path": ["ui/broken.png", "ui/gone.png", "ui/hero.png", "ui/hero.png"]})");
    const auto linesNaming = [](const std::string& a, const std::string& b) {
        int count = 0;
        for (const std::string& line : testsupport::LogCapture::lines()) {
            count += line.find(a) != std::string::npos && line.find(b) != std::string::npos ? 1 : 0;
        }
        return count;
    };
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    const std::string before = textures->description();
    testsupport::LogCapture log;
    manager()->addArmatureFileInfo("anim/heroes.ExportJson");

    const std::string heroImage = engine::FileUtils::getInstance()->fullPathForFilename("anim/ui/hero.png");
    engine::Texture2D* hero = textures->getTextureForKey(heroImage);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getPixelsWide(), 32);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("anim/ui/hero.plist"));
    ASSERT_NE(frames->getSpriteFrameByName("red.png"), nullptr);

    const struct {
        const char* sheet;
        const char* report;
    } bad[] = {
        {"broken", "cannot decode"},
        {"gone", "could not be loaded"},
    };
    for (const auto& b : bad) {
        const std::string image = std::string("ui/") + b.sheet + ".png";
        EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(std::string("anim/ui/") + b.sheet + ".plist")) << b.sheet;
        EXPECT_EQ(linesNaming(image, b.report), 1) << b.sheet;
        EXPECT_EQ(textures->getTextureForKey(
                      engine::FileUtils::getInstance()->fullPathForFilename("anim/" + image)),
            nullptr)
            << b.sheet;
    }
    // The fixture's own sheet and the hero's, nothing of the bad ones.
    EXPECT_EQ(before, "<TextureCache | Number of textures = 1>");
    EXPECT_EQ(textures->description(), "<TextureCache | Number of textures = 2>");
}

} // namespace
