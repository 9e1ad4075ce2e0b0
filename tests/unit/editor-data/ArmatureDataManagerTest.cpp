/*
 * Follows armature files from disk to the records the manager hands out, and on to their removal.
 * Each test writes small files through the fixture, adds them by path and then asks for records by
 * name. The checks are about bookkeeping: which paths count as read, what a removal takes along,
 * what is logged, and whether data read ahead is used or discarded. The log gathers lines across
 * steps, so tests that count lines clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/editor-data/ArmatureReaderFixture.h"

namespace {

using armaturetest::ArmatureReaderFixture;

// One name marks all three kinds of record: "first" gives an armature and an animation called
// "first" and a texture called "first-skin", which shows which content of a rewritten file was
// read. The name is pasted in unescaped, so it must not contain a quote or a backslash.
std::string fileWithArmature(const std::string& name)
{
    return R"({"armature_data": [{"name": ")" + name + R"("}], "animation_data": [{"name": ")" + name
        + R"("}], "texture_data": [{"name": ")" + name + R"(-skin"}]})";
}

class ArmatureDataManagerTest : public ArmatureReaderFixture {};

TEST_F(ArmatureDataManagerTest, AFileIsReadOnceUntilItIsRemoved)
{
    writeFile("anim/hero.ExportJson", fileWithArmature("first"));
    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_TRUE(manager()->isAutoLoadSpriteFile());
    ASSERT_NE(manager()->getArmatureData("first"), nullptr);

    // A second add does not read the changed file, and leaves the records intact.
    writeFile("anim/hero.ExportJson", fileWithArmature("second"));
    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_EQ(manager()->getArmatureData("second"), nullptr);
    EXPECT_NE(manager()->getArmatureData("first"), nullptr);
    EXPECT_NE(manager()->getAnimationData("first"), nullptr);
    EXPECT_NE(manager()->getTextureData("first-skin"), nullptr);

    // Removal has to drop the named records, the record of the path and the mark that the file was
    // loaded. If the mark stayed, the next add would not read the file and "second" would not
    // appear below.
    manager()->removeArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_EQ(manager()->getArmatureData("first"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("first"), nullptr);
    EXPECT_EQ(manager()->getTextureData("first-skin"), nullptr);
    EXPECT_EQ(manager()->getRelativeData("anim/hero.ExportJson"), nullptr);
    EXPECT_FALSE(reader()->isFileLoaded("anim/hero.ExportJson"));

    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_NE(manager()->getArmatureData("second"), nullptr);
}

TEST_F(ArmatureDataManagerTest, AFileThatFailedIsLoggedOnceAndTriedAgain)
{
    const struct {
        const char* content; // null: no file at all
        const char* logged;
    } cases[] = {
        {nullptr, "anim/hero.ExportJson: the armature file cannot be read"},
        {"", "anim/hero.ExportJson: the armature file cannot be read"},
        {"{\"armature_data\": [", "anim/hero.ExportJson: not valid JSON"},
    };
    for (const auto& c : cases) {
        // The previous case's file has to go first, or the case with null content would find it on
        // disk. No call to removeArmatureFileInfo is needed between rounds, because a failed add
        // leaves no loaded mark.
        removeFile("anim/hero.ExportJson");
        if (c.content != nullptr) {
            writeFile("anim/hero.ExportJson", c.content);
        }
        log.lines().clear();
        manager()->addArmatureFileInfo("anim/hero.ExportJson");
        EXPECT_FALSE(reader()->isFileLoaded("anim/hero.ExportJson")) << c.logged;
        ASSERT_EQ(log.lines().size(), 1u) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0];
    }
    writeFile("anim/hero.ExportJson", fileWithArmature("hero"));
    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_NE(manager()->getArmatureData("hero"), nullptr);
}

// Read ahead on the decode threads or read when added, a file gives the same records and
// the same single log line.
TEST_F(ArmatureDataManagerTest, AFileReadAheadLoadsAsAFileReadWhenAdded)
{
    // The offset in the cut case is the length of its text: {"armature_data": [ has 19 characters,
    // so parsing fails at the end of the input. The first case starts with a byte order mark,
    // which must not stop the file from loading.
    const struct {
        const char* path;
        const char* content; // null: no file at all
        const char* armature; // null: nothing is loaded
        const char* logged; // null: nothing is logged
    } cases[] = {
        {"anim/good.ExportJson", "\xEF\xBB\xBF{\"armature_data\": [{\"name\": \"good\"}]}", "good", nullptr},
        {"anim/cut.ExportJson", "{\"armature_data\": [", nullptr, "anim/cut.ExportJson: not valid JSON at offset 19"},
        {"anim/list.json", "[{\"name\": \"x\"}]", nullptr, "anim/list.json: the armature file is not a JSON object"},
        {"anim/empty.json", "", nullptr, "anim/empty.json: the armature file cannot be read"},
        {"anim/none.json", nullptr, nullptr, "anim/none.json: the armature file cannot be read"},
        {"anim/walk.xml", "<skeleton><armatures><armature name=\"walk\"/></armatures></skeleton>", "walk", nullptr},
    };
    for (const bool ahead : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (ahead ? " read ahead" : " read when added"));
            // The first pass leaves the good files loaded. Without this removal the second pass
            // would skip them as already read, and reading ahead would go untested.
            manager()->removeArmatureFileInfo(c.path);
            removeFile(c.path);
            if (c.content != nullptr) {
                writeFile(c.path, c.content);
            }
            // Cleared before the read-ahead so that lines from both steps are counted together. A
            // failure reported by readAhead and again by the add would give two lines.
            log.lines().clear();
            if (ahead) {
                reader()->readAhead({c.path});
            }
            manager()->addArmatureFileInfo(c.path);
            EXPECT_EQ(reader()->isFileLoaded(c.path), c.armature != nullptr);
            if (c.armature != nullptr) {
                EXPECT_NE(manager()->getArmatureData(c.armature), nullptr);
            }
            ASSERT_EQ(log.lines().size(), c.logged != nullptr ? 1u : 0u);
            if (c.logged != nullptr) {
                EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0];
            }
        }
    }
}

TEST_F(ArmatureDataManagerTest, FilesReadAheadAndDroppedAreReadAgainWhenAdded)
{
    writeFile("anim/hero.ExportJson", fileWithArmature("old"));
    // Naming a path twice in one call must do no harm. The result is dropped before the file
    // changes, so the add has to go back to disk, which is why "new" is found and "old" is not.
    reader()->readAhead({"anim/hero.ExportJson", "anim/hero.ExportJson"});
    reader()->dropReadAhead();
    writeFile("anim/hero.ExportJson", fileWithArmature("new"));
    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_NE(manager()->getArmatureData("new"), nullptr);
    EXPECT_EQ(manager()->getArmatureData("old"), nullptr);

    // A file already loaded is not read ahead; one left untaken goes with the reader.
    reader()->readAhead({"anim/hero.ExportJson"});
    manager()->removeArmatureFileInfo("anim/hero.ExportJson");
    writeFile("anim/hero.ExportJson", fileWithArmature("newer"));
    // The read-ahead request came while the path was still loaded, so nothing may have been stored
    // for it. Had the content been kept, this add would deliver "new" instead of "newer".
    manager()->addArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_NE(manager()->getArmatureData("newer"), nullptr);
    writeFile("anim/other.ExportJson", fileWithArmature("other"));
    reader()->readAhead({"anim/other.ExportJson"});
    editor::DataReaderHelper::destroyInstance();
    EXPECT_FALSE(reader()->isFileLoaded("anim/other.ExportJson"));
}

TEST_F(ArmatureDataManagerTest, JsonAndXmlExtensionsAreReadAndTheirCaseMatters)
{
    const struct {
        const char* path;
        bool xml;
        bool read;
    } cases[] = {
        {"a.json", false, true},
        {"b.ExportJson", false, true},
        {"walk.xml", true, true},
        {"c.JSON", false, false},
        {"walk.XML", true, false},
        {"plain", false, false},
        {"d.exportjson", false, false},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("armature-") + c.path;
        writeFile(c.path,
            c.xml ? "<skeleton><armatures><armature name=\"" + name + "\"/></armatures></skeleton>"
                  : fileWithArmature(name));
        manager()->addArmatureFileInfo(c.path);
        EXPECT_EQ(manager()->getArmatureData(name) != nullptr, c.read) << c.path;
    }
    EXPECT_TRUE(log.contains("walk.XML: armature files ending in \".XML\" are not read"));

    // A broken XML file is logged and tried again, like a JSON one.
    writeFile("broken.xml", "<skeleton>");
    manager()->addArmatureFileInfo("broken.xml");
    EXPECT_FALSE(reader()->isFileLoaded("broken.xml"));
    EXPECT_TRUE(log.contains("broken.xml: not valid XML"));
}

TEST_F(ArmatureDataManagerTest, ALaterFileTakesOverANameAndRemovingEitherDropsIt)
{
    writeFile("one.json", fileWithArmature("shared"));
    writeFile("two.json", fileWithArmature("shared"));
    manager()->addArmatureFileInfo("one.json");
    // Kept only to compare addresses. The second add replaces this record, so the pointer must not
    // be dereferenced after it.
    editor::ArmatureData* first = manager()->getArmatureData("shared");
    manager()->addArmatureFileInfo("two.json");
    ASSERT_NE(manager()->getArmatureData("shared"), nullptr);
    EXPECT_NE(manager()->getArmatureData("shared"), first);

    // Names are shared by all files and removal goes by name. The record now comes from two.json,
    // yet removing one.json deletes it because that file listed "shared" too.
    manager()->removeArmatureFileInfo("one.json");
    EXPECT_EQ(manager()->getArmatureData("shared"), nullptr);
    // Removing the other file, or one never loaded, is harmless.
    manager()->removeArmatureFileInfo("two.json");
    manager()->removeArmatureFileInfo("never.json");
    EXPECT_EQ(manager()->getArmatureData("shared"), nullptr);
}

TEST_F(ArmatureDataManagerTest, ARecordListsWhatItsFileContributedInOrder)
{
    writeFile("anim/set.ExportJson", R"({"armature_data": [{"name": "a"}, {"name": "b"}, {"name": "a"}],
        "texture_data": [{"name": "t"}],
        "config_file_path": ["ui/hero.png", "fx.v2.png", "/etc/abs.png", "noext", 7, "after.png"]})");
    manager()->addArmatureFileInfo("anim/set.ExportJson");
    const editor::RelativeData* record = manager()->getRelativeData("anim/set.ExportJson");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->armatures, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_TRUE(record->animations.empty());
    EXPECT_EQ(record->textures, (std::vector<std::string>{"t"}));
    // Stops at the first entry that is not text; refuses absolute and extension-less ones.
    EXPECT_EQ(record->plistFiles, (std::vector<std::string>{"anim/ui/hero.plist", "anim/fx.v2.plist"}));
    EXPECT_TRUE(log.contains("sprite sheet \"/etc/abs.png\" is not a relative file name"));
    EXPECT_TRUE(log.contains("sprite sheet \"noext\" is not a relative file name"));
}

TEST_F(ArmatureDataManagerTest, SpriteSheetsLoadOnlyAfterAFileWasAdded)
{
    const std::string json = R"({"config_file_path": ["hero.png"]})";
    // decode() goes around addArmatureFileInfo, so the auto-load flag is still off and the sheet
    // leaves no record. Further down, adding an empty object is enough to turn the flag on, and
    // the same text then yields a record.
    ASSERT_TRUE(decode(json));
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
    EXPECT_EQ(manager()->getRelativeData(context.fileName), nullptr);

    writeFile("empty.json", "{}");
    manager()->addArmatureFileInfo("empty.json");
    ASSERT_TRUE(decode(json));
    ASSERT_NE(manager()->getRelativeData(context.fileName), nullptr);
    EXPECT_EQ(manager()->getRelativeData(context.fileName)->plistFiles, (std::vector<std::string>{"anim/hero.plist"}));
}

TEST_F(ArmatureDataManagerTest, RecordsAddedWithoutAFileGoUnderTheEmptyPath)
{
    auto* armature = editor::ArmatureData::create();
    armature->name = "new_armature";
    manager()->addArmatureData("new_armature", armature);
    // Adding the same object again replaces an entry with itself, which must leave it alive. The
    // list under the empty path grows with each add, not with each distinct name, hence the size
    // of 2.
    manager()->addArmatureData("new_armature", armature);
    EXPECT_EQ(manager()->getArmatureData("new_armature"), armature);
    EXPECT_EQ(manager()->getRelativeData("")->armatures.size(), 2u);
    manager()->removeArmatureData("new_armature");
    manager()->removeArmatureData("new_armature");
    EXPECT_EQ(manager()->getArmatureData("new_armature"), nullptr);
}

} // namespace
