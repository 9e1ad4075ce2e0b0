#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/SettingsTestSupport.h"

namespace {

using hostkit::KeyValueDefaults;
using settingstest::fileExists;
using settingstest::FreshFolders;
using settingstest::LogCapture;

// Runs the sets in a child process that is then killed: no close, no flush, no destructors.
void setThenKill(const std::string& path, void (*sets)(KeyValueDefaults&))
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sets(*new KeyValueDefaults(path));
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(KeyValueDefaultsTest, ValuesOfEveryKindSurviveReopening)
{
    FreshFolders folders;
    {
        KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
        EXPECT_TRUE(defaults->isPersistent());
        EXPECT_TRUE(defaults->setInteger("max", INT32_MAX));
        EXPECT_TRUE(defaults->setInteger("min", INT32_MIN));
        EXPECT_TRUE(defaults->setBool("on", true));
        EXPECT_TRUE(defaults->setString("empty", ""));
        EXPECT_TRUE(defaults->setString("zero byte", std::string("a\0b", 3)));
        EXPECT_TRUE(defaults->setString("overwritten", "first"));
        EXPECT_TRUE(defaults->setInteger("overwritten", 7));
    }
    FreshFolders::restart();
    KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
    EXPECT_EQ(defaults->integerForKey("max", 0), INT32_MAX);
    EXPECT_EQ(defaults->integerForKey("min", 0), INT32_MIN);
    EXPECT_TRUE(defaults->boolForKey("on", false));
    EXPECT_EQ(defaults->stringForKey("empty", "fallback"), "");
    EXPECT_EQ(defaults->stringForKey("zero byte", ""), std::string("a\0b", 3));
    const auto overwritten = defaults->objectForKey("overwritten");
    ASSERT_TRUE(overwritten.has_value());
    EXPECT_EQ(overwritten->kind, KeyValueDefaults::Kind::Integer);
    EXPECT_EQ(overwritten->number, 7);
    EXPECT_FALSE(defaults->objectForKey("absent").has_value());
    EXPECT_EQ(defaults->integerForKey("absent", -5), -5);
    EXPECT_TRUE(defaults->removeObjectForKey("max"));
    EXPECT_EQ(defaults->integerForKey("max", 3), 3);
}

TEST(KeyValueDefaultsTest, KeysAndValuesAreDataNeverSql)
{
    FreshFolders folders;
    KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
    const std::string hostile = "x'); DROP TABLE defaults; --";
    EXPECT_TRUE(defaults->setString(hostile, hostile));
    EXPECT_TRUE(defaults->setInteger("after", 1));
    EXPECT_EQ(defaults->stringForKey(hostile, ""), hostile);
    EXPECT_EQ(defaults->integerForKey("after", 0), 1);
}

TEST(KeyValueDefaultsTest, ReadsConvertBetweenKinds)
{
    FreshFolders folders;
    KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
    struct Case {
        const char* text;
        bool truth;
        int32_t integer;
    };
    const Case cases[] = {
        {"42abc", true, 42},
        {"  -7", true, -7},
        {"0009", true, 9},
        {"YES", true, 0},
        {"true", true, 0},
        {"no", false, 0},
        {"", false, 0},
        {"99999999999", true, INT32_MAX},
        {"-99999999999", true, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(defaults->setString("text", c.text));
        EXPECT_EQ(defaults->boolForKey("text", !c.truth), c.truth);
        EXPECT_EQ(defaults->integerForKey("text", -1), c.integer);
    }
    ASSERT_TRUE(defaults->setInteger("number", -12));
    EXPECT_EQ(defaults->stringForKey("number", ""), "-12");
    EXPECT_TRUE(defaults->boolForKey("number", false));
    ASSERT_TRUE(defaults->setBool("flag", true));
    EXPECT_EQ(defaults->integerForKey("flag", 0), 1);
    EXPECT_EQ(defaults->stringForKey("flag", ""), "1");
}

TEST(KeyValueDefaultsTest, DatabaseAndJournalAreOwnerOnly)
{
    FreshFolders folders;
    KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
    ASSERT_TRUE(defaults->setString("password", "secret"));
    for (const std::string& path : {folders.databasePath(), folders.databasePath() + "-wal"}) {
        SCOPED_TRACE(path);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST(KeyValueDefaultsTest, WiderModeOfAnOldDatabaseIsNarrowed)
{
    FreshFolders folders;
    KeyValueDefaults::standardDefaults()->setInteger("a", 1);
    FreshFolders::restart();
    ASSERT_EQ(chmod(folders.databasePath().c_str(), 0644), 0);
    EXPECT_EQ(KeyValueDefaults::standardDefaults()->integerForKey("a", 0), 1);
    struct stat info {};
    ASSERT_EQ(stat(folders.databasePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A process killed while the store was open leaves its journal behind, holding the
// values; a wider mode on it (or on the shared-memory file) is narrowed as well.
TEST(KeyValueDefaultsTest, WiderModeOfLeftoverJournalFilesIsNarrowed)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    FreshFolders::restart();
    ASSERT_NO_FATAL_FAILURE(
        setThenKill(path, [](KeyValueDefaults& defaults) { defaults.setString("password", "secret"); }));
    const std::vector<std::string> journals = {path + "-wal", path + "-shm"};
    for (const std::string& journal : journals) {
        ASSERT_EQ(chmod(journal.c_str(), 0644), 0) << journal;
    }
    EXPECT_EQ(KeyValueDefaults::standardDefaults()->stringForKey("password", ""), "secret");
    for (const std::string& journal : journals) {
        SCOPED_TRACE(journal);
        struct stat info {};
        ASSERT_EQ(stat(journal.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

// What another connection reads to see that a write landed: it changes with every commit
// made by any other connection.
int64_t dataVersion(sqlite3* watcher)
{
    sqlite3_stmt* statement = nullptr;
    int64_t version = -1;
    if (sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return version;
}

TEST(KeyValueDefaultsTest, AValueStoredAgainUnchangedWritesNothing)
{
    FreshFolders folders;
    KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
    ASSERT_TRUE(defaults->setInteger("jinbi", 120));
    ASSERT_TRUE(defaults->setString("name", std::string("a\0b", 3)));
    ASSERT_TRUE(defaults->setBool("music", true));
    sqlite3* watcher = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folders.databasePath().c_str(), &watcher, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    struct Case {
        const char* name;
        std::function<bool()> set;
        bool writes;
    };
    const Case cases[] = {
        {"the same integer", [&] { return defaults->setInteger("jinbi", 120); }, false},
        {"the same string", [&] { return defaults->setString("name", std::string("a\0b", 3)); }, false},
        {"the same flag", [&] { return defaults->setBool("music", true); }, false},
        {"another integer", [&] { return defaults->setInteger("jinbi", 121); }, true},
        {"a string cut at its zero byte", [&] { return defaults->setString("name", "a"); }, true},
        {"the flag's value as an integer", [&] { return defaults->setInteger("music", 1); }, true},
        {"the integer's digits as a string", [&] { return defaults->setString("jinbi", "121"); }, true},
        {"a new key", [&] { return defaults->setInteger("new", 0); }, true},
    };
    for (const Case& c : cases) {
        const int64_t before = dataVersion(watcher);
        ASSERT_NE(before, -1) << c.name;
        EXPECT_TRUE(c.set()) << c.name;
        EXPECT_EQ(dataVersion(watcher) != before, c.writes) << c.name;
    }
    sqlite3_close(watcher);
    EXPECT_EQ(defaults->objectForKey("music")->kind, KeyValueDefaults::Kind::Integer);
    EXPECT_EQ(defaults->objectForKey("jinbi")->kind, KeyValueDefaults::Kind::String);
    EXPECT_EQ(defaults->stringForKey("jinbi", ""), "121");
    EXPECT_EQ(defaults->stringForKey("name", ""), "a");
}

// A value is on disk when the set returns: a process killed right after it (no close,
// no flush, no destructors) loses nothing.
TEST(KeyValueDefaultsTest, SetIsDurableAcrossAKilledProcess)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    FreshFolders::restart();
    ASSERT_NO_FATAL_FAILURE(setThenKill(path, [](KeyValueDefaults& defaults) {
        defaults.setInteger("jinbi", 120);
        defaults.setBool("music", false);
        defaults.setString("username", "张三");
    }));
    KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
    EXPECT_EQ(defaults->integerForKey("jinbi", 0), 120);
    EXPECT_FALSE(defaults->boolForKey("music", true));
    EXPECT_EQ(defaults->stringForKey("username", ""), "张三");
}

TEST(KeyValueDefaultsTest, UnreadableDatabaseIsMovedAsideAndReplaced)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    settingstest::writeFile(path, std::string(4096, 'x'));
    LogCapture log;
    KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
    EXPECT_TRUE(defaults->isPersistent());
    EXPECT_TRUE(fileExists(path + ".broken"));
    EXPECT_TRUE(log.contains("moved to " + path + ".broken"));
    EXPECT_TRUE(defaults->takeMovedAside());
    EXPECT_FALSE(defaults->takeMovedAside()) << "told once";
    EXPECT_TRUE(defaults->setInteger("fresh", 3));
    FreshFolders::restart();
    EXPECT_EQ(KeyValueDefaults::standardDefaults()->integerForKey("fresh", 0), 3);
    EXPECT_FALSE(KeyValueDefaults::standardDefaults()->takeMovedAside()) << "the fresh file opens as it is";
}

TEST(KeyValueDefaultsTest, UnusableFolderKeepsValuesInMemory)
{
    testfiles::TempDir dir;
    LogCapture log;
    // A folder stands where the database file should be.
    const std::string path = dir.file("db");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    KeyValueDefaults defaults(path);
    EXPECT_FALSE(defaults.isPersistent());
    EXPECT_TRUE(log.contains("in memory only"));
    EXPECT_TRUE(defaults.setString("k", "v"));
    EXPECT_EQ(defaults.stringForKey("k", ""), "v");
}

} // namespace
