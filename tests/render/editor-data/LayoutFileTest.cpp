// Layout files with their sprite sheets: the sheets a file lists load from its folder in
// order, and the bundle's sample screen builds every widget whose class exists, skipping
// (with a log line) the nodes of classes not made.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/core/Scheduler.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/WidgetPropertiesReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/CustomManage.h"
#include "game/core/CustomParticleWidget.h"
#include "hostkit/Bundle.h"
#include "tests/render/editor-data/LayoutRenderTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using editor::GUIReader;
using engine::SpriteFrameCache;
using engine::ui::Widget;

// A sheet of one 32 x 32 texture: "shared.png" at the given corner and a frame of its own.
std::string sheetPlist(const std::string& ownFrame, int sharedX)
{
    auto frame = [](const std::string& name, int x) {
        return "<key>" + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x)
            + ",0},{16,16}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              "<key>sourceSize</key><string>{16,16}</string></dict>";
    };
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)"
        + frame("shared.png", sharedX) + frame(ownFrame, 0)
        + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
}

class LayoutFileTest : public layoutrender::LayoutRenderTest {};

TEST_F(LayoutFileTest, ListedSheetsLoadFromTheFilesFolderInOrder)
{
    const std::vector<uint8_t> white(32 * 32 * 4, 255);
    writePng("ui/a.png", 32, 32, white);
    writePng("ui/b.png", 32, 32, white);
    writeText("ui/a.plist", sheetPlist("onlyA.png", 0));
    writeText("ui/b.plist", sheetPlist("onlyB.png", 16));
    const std::string sheets = R"("textures": ["a.plist", 7, "b.plist"])";
    const std::string tree = R"("widgetTree": {"classname": "Panel", "options": {"name": "root"}})";
    // The list is read ahead from the file's first bytes, from the whole text, or not
    // at all when it follows the tree: the load is the same.
    const std::string longActions = R"("animation": {"actionlist": [)" + std::string(20000, ' ') + "]}";
    const struct {
        const char* where;
        std::string text;
    } layouts[] = {
        {"at the top", R"({"version": "1.5.0.0", )" + sheets + ", " + tree + "}"},
        {"past the first bytes", "{" + longActions + R"(, "version": "1.5.0.0", )" + sheets + ", " + tree + "}"},
        {"after the tree", R"({"version": "1.5.0.0", )" + tree + ", " + sheets + "}"},
    };
    // Each file is loaded twice: the second load begins the sheets its first one listed.
    const std::vector<std::string> listed{"ui/a.plist", "ui/b.plist"};
    int file = 0;
    for (const auto& layout : layouts) {
        const std::string name = "ui/x" + std::to_string(file++) + ".ExportJson";
        writeText(name, layout.text);
        EXPECT_EQ(GUIReader::getInstance()->getFileSheets(name), nullptr) << "never loaded";
        for (const char* load : {"first load", "second load"}) {
            SCOPED_TRACE(std::string(layout.where) + ", " + load);
            SpriteFrameCache* cache = SpriteFrameCache::getInstance();
            cache->removeSpriteFrames();

            testsupport::LogCapture log;
            ASSERT_NE(GUIReader::getInstance()->widgetFromJsonFile(name.c_str()), nullptr);
            EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("ui/a.plist"));
            EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("ui/b.plist"));
            EXPECT_NE(cache->getSpriteFrameByName("onlyA.png"), nullptr);
            EXPECT_NE(cache->getSpriteFrameByName("onlyB.png"), nullptr);
            // The first sheet came first: its frame of the shared name is the one kept.
            ASSERT_NE(cache->getSpriteFrameByName("shared.png"), nullptr);
            EXPECT_EQ(cache->getSpriteFrameByName("shared.png")->getRect().origin.x, 0.0f);
            EXPECT_TRUE(log.contains(name + ": \"textures\" entry 1 is no file name"));
            const std::vector<std::string>* known = GUIReader::getInstance()->getFileSheets(name);
            ASSERT_NE(known, nullptr);
            EXPECT_EQ(*known, listed);
        }
    }
}

TEST_F(LayoutFileTest, PictureFilesAreCachedBeforeTheWidgetsAndAMissingOneIsReportedOnce)
{
    // Two image views share a picture, a button takes two, a third view names a file
    // that is not there and a fourth a sprite frame; a bitmap-font text names its font
    // file under the same key as a view's picture.
    writePng("ui/one.png", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 255));
    writePng("ui/two.png", 4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
    writeText("ui/font.fnt", "info face=\"F\" size=8\n");
    writeText("ui/p.ExportJson", R"({"version": "1.5.0.0", "textures": [],
        "widgetTree": {"classname": "Panel", "options": {"name": "root"}, "children": [
          {"classname": "ImageView", "options": {"name": "a", "fileNameData": {"path": "one.png", "resourceType": 0}},
           "children": [{"classname": "ImageView",
             "options": {"name": "b", "fileNameData": {"path": "one.png", "resourceType": 0}}}]},
          {"classname": "Button", "options": {"name": "c", "normalData": {"path": "two.png", "resourceType": 0},
            "pressedData": {"path": "one.png", "resourceType": 0}}},
          {"classname": "ImageView", "options": {"name": "d", "fileNameData": {"path": "gone.png", "resourceType": 0}}},
          {"classname": "ImageView", "options": {"name": "e", "fileNameData": {"path": "two.png", "resourceType": 1}}},
          {"classname": "LabelBMFont", "options": {"name": "f", "fileNameData": {"path": "font.fnt", "resourceType": 0}}}
        ]}})");

    testsupport::LogCapture log;
    Widget* root = GUIReader::getInstance()->widgetFromJsonFile("ui/p.ExportJson");
    ASSERT_NE(root, nullptr);
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    engine::Texture2D* one = textures->getTextureForKey("ui/one.png");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getPixelsWide(), 8);
    ASSERT_NE(textures->getTextureForKey("ui/two.png"), nullptr);
    EXPECT_NE(engine::ui::WidgetSeek::findByName(root, "b"), nullptr);
    EXPECT_TRUE(engine::ui::WidgetSeek::findByName(root, "a")->getContentSize().equals(engine::Size(8, 8)));
    EXPECT_TRUE(engine::ui::WidgetSeek::findByName(root, "c")->getContentSize().equals(engine::Size(4, 4)));
    // Looked for (as its compressed stand-in too) by its widget alone.
    int reports = 0;
    for (const std::string& line : log.lines()) {
        reports += line.find("cannot decode ui/gone") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(log.contains("image ui/gone.png could not be loaded"));
    EXPECT_FALSE(log.contains("font.fnt: unknown image format"));
}

class BundleLayoutTest : public LayoutFileTest {
protected:
    void SetUp() override
    {
        LayoutFileTest::SetUp();
        hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
        engine::FileUtils::destroyInstance();
        CustomManage::getInstance()->registerReaders();
    }

    // Checks the node against the built tree: a node whose class is registered must be
    // found under its name with that run-time class; any other is skipped with a log
    // line, and so are its children.
    void checkNode(Widget* root, const rapidjson::Value& node, int* found, int* skipped)
    {
        const std::string editorClass = node["classname"].GetString();
        const std::string name = node["options"]["name"].GetString();
        const std::string className = editor::WidgetPropertiesReader::getWidgetClassName(editorClass);
        if (!engine::ObjectFactory::getInstance()->isRegistered(className)) {
            EXPECT_TRUE(log.contains("class \"" + editorClass + "\" makes no widget")) << name;
            EXPECT_EQ(engine::ui::WidgetSeek::findByName(root, name), nullptr) << name;
            ++*skipped;
            return;
        }
        Widget* widget = engine::ui::WidgetSeek::findByName(root, name);
        ASSERT_NE(widget, nullptr) << name;
        if (GUIReader::getInstance()->hasCustomParser(className)) {
            // A class of the game: made by its own name, filled by the panel reader's base.
            EXPECT_EQ(widget->getDescription(), className) << name;
        } else {
            EXPECT_EQ(GUIReader::getReaderNameForClass(widget), className + "Reader") << name;
        }
        ++*found;
        for (const rapidjson::Value& child : node["children"].GetArray()) {
            checkNode(root, child, found, skipped);
        }
    }

    testsupport::LogCapture log;
};

TEST_F(BundleLayoutTest, TheSampleScreenBuildsEveryWidgetOfAClassThatExists)
{
    const char* file = "SavlenUI_sample.ExportJson";
    Widget* root = GUIReader::getInstance()->widgetFromJsonFile(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "Panel_root");
    EXPECT_NE(dynamic_cast<engine::ui::Layout*>(root), nullptr);
    EXPECT_EQ(root->getContentSize().width, 850.0f);
    EXPECT_EQ(root->getContentSize().height, 510.0f);
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("ui/button_orange.png"), nullptr);

    rapidjson::Document document;
    document.Parse(engine::FileUtils::getInstance()->getStringFromFile(file).c_str());
    ASSERT_TRUE(document.IsObject());
    int found = 0;
    int skipped = 0;
    checkNode(root, document["widgetTree"], &found, &skipped);
    EXPECT_GE(found, 5);

    // A child of the panel keeps its place as written.
    Widget* start = engine::ui::WidgetSeek::findByName(root, "Button_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getPosition(), engine::Vec2(150.0f, 392.0f));
    EXPECT_TRUE(start->isTouchEnabled());
}

TEST_F(BundleLayoutTest, TheSampleScreenShowsItsPicturesAndTexts)
{
    Widget* root = GUIReader::getInstance()->widgetFromJsonFile("SavlenUI_sample.ExportJson");
    ASSERT_NE(root, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(root);
    director->runWithScene(scene);
    director->setNextScene();
    // A second of play: the list lays out its items, the chest's twinkles are out.
    for (int frame = 0; frame < 60; ++frame) {
        director->getScheduler()->update(1.0f / 60.0f);
        clear(0, 0, 0);
        renderFrame(scene);
    }
    const std::string path = screenshot("savlen-sample-layout.png");
    EXPECT_FALSE(log.contains("common options only")) << path;

    // Pictures, texts and options as written: the start button's orange face, the cook
    // bar filled to 65 % of its width, the atlas digits, the chest's twinkles.
    EXPECT_TRUE(spritetest::rgbNear(pixelAtGL(150, 392), 0xf0, 0x8a, 0x24, 40)) << path;
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(engine::ui::WidgetSeek::findByName(root, "ProgressBar_cook"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 65.0f);
    auto* atlas = dynamic_cast<engine::ui::TextAtlas*>(engine::ui::WidgetSeek::findByName(root, "AtlasLabel_jinbi"));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getString(), "12580");
    EXPECT_GT(atlas->getContentSize().width, 100.0f);
    auto* particles = dynamic_cast<CustomParticleWidget*>(engine::ui::WidgetSeek::findByName(root, "Particle_chest"));
    ASSERT_NE(particles, nullptr);
    EXPECT_NE(particles->getParticleSystem(), nullptr);
    EXPECT_EQ(particles->getPlist(), "animation/effect/xingguang_1.plist");
}

} // namespace
