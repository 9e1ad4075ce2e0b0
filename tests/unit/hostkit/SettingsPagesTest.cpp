#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>

#include "hostkit/KeyValueDefaults.h"
#include "hostkit/SettingsPages.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using hostkit::SettingsPages;

// Each row as "kind:value", by key.
std::map<std::string, std::string> byKey(const std::vector<SettingsPages::Row>& rows)
{
    std::map<std::string, std::string> found;
    for (const SettingsPages::Row& row : rows) {
        found[row.key] = std::to_string(row.kind) + ":" + (row.isText ? row.text : std::to_string(row.number));
    }
    return found;
}

bool exec(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Every row of a sound file, each read from its page as SQLite wrote it: integers of
// every width, texts on the page and texts running on over overflow pages.
TEST(SettingsPagesTest, ReadsEveryRowOfASoundFileAsWritten)
{
    testfiles::TempDir dir;
    const std::string path = dir.file("store.sqlite");
    const std::string longText(5000, 'z');
    std::map<std::string, std::string> expected;
    {
        hostkit::KeyValueDefaults store(path);
        const int32_t numbers[] = {0, 1, -1, 127, -128, 32767, 40000, -8388608, INT32_MAX, INT32_MIN};
        for (const int32_t number : numbers) {
            const std::string key = "n" + std::to_string(number);
            ASSERT_TRUE(store.setInteger(key, number));
            expected[key] = "1:" + std::to_string(number);
        }
        ASSERT_TRUE(store.setBool("on", true));
        expected["on"] = "0:1";
        ASSERT_TRUE(store.setString("empty", ""));
        expected["empty"] = "2:";
        ASSERT_TRUE(store.setString("name", "张三"));
        expected["name"] = "2:张三";
        ASSERT_TRUE(store.setString("long", longText));
        expected["long"] = "2:" + longText;
        for (int level = 1; level <= 300; ++level) {
            const std::string key = "guanka_" + std::to_string(level);
            ASSERT_TRUE(store.setInteger(key, level % 4));
            expected[key] = "1:" + std::to_string(level % 4);
        }
    }
    const std::string file = settingstest::readFile(path);
    ASSERT_GT(file.size(), 3u * 4096u) << "the rows span several pages";
    EXPECT_EQ(byKey(SettingsPages::rows(file)), expected);
}

// Pages given back by deleted rows hold their old records until reused: they are not
// rows of the table.
TEST(SettingsPagesTest, PagesOnTheFreeListAreNotRead)
{
    testfiles::TempDir dir;
    const std::string path = dir.file("store.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_TRUE(exec(db,
        "PRAGMA secure_delete=OFF; CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL,"
        " kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO defaults VALUES ('kept', 1, 7);"));
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(exec(db,
            "INSERT INTO defaults VALUES ('gone" + std::to_string(i) + "', 2, '" + std::string(900, 'g') + "')"));
    }
    ASSERT_TRUE(exec(db, "DELETE FROM defaults WHERE key LIKE 'gone%'"));
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA freelist_count", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int(count, 0), 1) << "the deleted rows' pages are free";
    sqlite3_finalize(count);
    sqlite3_close(db);
    const std::string file = settingstest::readFile(path);
    ASSERT_NE(file.find(std::string(900, 'g')), std::string::npos) << "their old records are still in the file";
    EXPECT_EQ(byKey(SettingsPages::rows(file)), (std::map<std::string, std::string>{{"kept", "1:7"}}));
}

// Damage anywhere in the file, or a file that is no database, gives what still decodes
// and never reads past the bytes (the sanitizers watch).
TEST(SettingsPagesTest, DamagedAndForeignBytesAreReadSafely)
{
    testfiles::TempDir dir;
    const std::string path = dir.file("store.sqlite");
    {
        hostkit::KeyValueDefaults store(path);
        ASSERT_TRUE(store.setString("long", std::string(3000, 'y')));
        for (int level = 1; level <= 200; ++level) {
            ASSERT_TRUE(store.setInteger("guanka_" + std::to_string(level), level));
        }
    }
    const std::string sound = settingstest::readFile(path);
    for (size_t at = 0; at + 64 <= sound.size(); at += 61) {
        for (const char fill : {'\0', '\xff', '\x81'}) {
            std::string file = sound;
            file.replace(at, 64, 64, fill);
            for (const SettingsPages::Row& row : SettingsPages::rows(file)) {
                ASSERT_LE(row.key.size() + row.text.size(), file.size());
            }
        }
    }
    EXPECT_TRUE(SettingsPages::rows("").empty());
    EXPECT_TRUE(SettingsPages::rows(std::string(4096, 'x')).empty());
    EXPECT_TRUE(SettingsPages::rows(sound.substr(0, 100)).empty());
}

} // namespace
