/*
 * Prepares a sprite sheet and an empty armature manager around each test, builds JSON armature
 * text from pieces and logs movement events as strings. SetUp caches the sheet's frames first, so
 * the frame names that spriteBone writes into a bone are there when an armature is made. Text from
 * armatureFile goes through load into the data reader, and step then drives the armature by hand,
 * without a scheduler.
 */
#include "tests/render/editor-data/ArmatureRenderTest.h"

#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/DataReaderHelper.h"
#include "engine/scene/SpriteFrameCache.h"

namespace armaturetest {

namespace {

// The rectangles have to tile the 32 x 32 image that SetUp writes: green.png starts at x 16 and is
// 16 wide, so it ends at the edge, 32.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>red.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key><string>{0,0}</string>
            <key>sourceSize</key><string>{16,16}</string><key>rotated</key><false/></dict>
        <key>green.png</key><dict><key>frame</key><string>{{16,0},{16,16}}</string><key>offset</key><string>{0,0}</string>
            <key>sourceSize</key><string>{16,16}</string><key>rotated</key><false/></dict>
        <key>blue.png</key><dict><key>frame</key><string>{{0,16},{16,16}}</string><key>offset</key><string>{0,0}</string>
            <key>sourceSize</key><string>{16,16}</string><key>rotated</key><false/></dict>
        <key>yellow.png</key><dict><key>frame</key><string>{{16,16},{16,16}}</string><key>offset</key><string>{0,0}</string>
            <key>sourceSize</key><string>{16,16}</string><key>rotated</key><false/></dict>
    </dict>
    <key>metadata</key>
    <dict><key>format</key><integer>2</integer></dict>
</dict>
</plist>
)";

const char* typeName(editor::MovementEventType type)
{
    switch (type) {
    case editor::MovementEventType::START:
        return "START";
    case editor::MovementEventType::COMPLETE:
        return "COMPLETE";
    case editor::MovementEventType::LOOP_COMPLETE:
        return "LOOP_COMPLETE";
    }
    return "?";
}

} // namespace

void ArmatureRenderTest::SetUp()
{
    SpriteRenderTest::SetUp();
    editor::ArmatureDataManager::destroyInstance();
    writePng("sheet.png", 32, 32, spritetest::quadrantImage(32, 32));
    writeText("sheet.plist", kSheet);
    // Both files must be written by now. The list's metadata names no image, so the two files
    // share the base name "sheet".
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
}

void ArmatureRenderTest::TearDown()
{
    // Pooled objects go first, while the manager still exists; the rest is then undone in the
    // reverse order of SetUp.
    drainPool();
    editor::ArmatureDataManager::destroyInstance();
    SpriteRenderTest::TearDown();
}

const char* ArmatureRenderTest::sheetPlist()
{
    return kSheet;
}

void ArmatureRenderTest::load(const std::string& json)
{
    // No file of this name is read. The name is a key for the records, and passing it to
    // removeArmatureFileInfo drops them again.
    editor::ArmatureFileContext context;
    context.fileName = "anim/test.ExportJson";
    context.basePath = "anim/";
    ASSERT_TRUE(editor::DataReaderHelper::getInstance()->addDataFromJsonCache(json, context));
}

void ArmatureRenderTest::step(editor::Armature* armature, int frames)
{
    for (int i = 0; i < frames; ++i) {
        // Separate updates, not one long one, so that a movement advances a single frame at a
        // time.
        armature->update(1.0f / 60.0f);
    }
}

std::string armatureFile(const std::string& name, const std::string& bones, const std::string& movements)
{
    // The animation carries the armature's own name, which ties the two together. All parts are
    // spliced in unescaped, so a quote in the name would break the JSON.
    return R"({"armature_data": [{"name": ")" + name + R"(", "version": 1.1, "bone_data": [)" + bones
        + R"(]}], "animation_data": [{"name": ")" + name + R"(", "mov_data": [)" + movements + "]}]}";
}

std::string spriteBone(const std::string& name, const std::vector<std::string>& frames, const std::string& extra)
{
    std::string displays;
    for (const std::string& frame : frames) {
        // The comma goes before each entry but the first, told by displays still being empty. An
        // entry's position is the index that "dI" selects in a key frame: 1 is the second name.
        displays += (displays.empty() ? "" : ", ") + std::string(R"({"displayType": 0, "name": ")") + frame + "\"}";
    }
    return R"({"name": ")" + name + R"(", "display_data": [)" + displays + "]" + (extra.empty() ? "" : ", " + extra)
        + "}";
}

void MovementLog::attach(editor::Armature* armature)
{
    // The callback keeps a pointer to this log, so the log must stay in place for as long as the
    // armature can raise events.
    armature->getAnimation()->setMovementEventCallFunc(
        [this](editor::Armature*, editor::MovementEventType type, const std::string& movement) {
            events.push_back(std::string(typeName(type)) + ":" + movement);
        });
}

} // namespace armaturetest
