#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <grp.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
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

// A batch is committed whole at its outermost end: a process killed before that keeps
// none of its values, and the values set before it stay.
TEST(KeyValueDefaultsTest, ABatchIsKeptWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        void (*sets)(KeyValueDefaults&);
        bool kept;
    };
    const Case cases[] = {
        {"killed inside the batch",
            [](KeyValueDefaults& defaults) {
                defaults.setInteger("before", 1);
                defaults.beginBatch();
                defaults.setInteger("guanka_2", 3);
                defaults.setInteger("jinbi", 330);
            },
            false},
        {"killed after an inner batch ended",
            [](KeyValueDefaults& defaults) {
                defaults.setInteger("before", 1);
                defaults.beginBatch();
                defaults.setInteger("guanka_2", 3);
                defaults.beginBatch();
                defaults.setInteger("jinbi", 330);
                defaults.endBatch();
            },
            false},
        {"killed after the batch ended",
            [](KeyValueDefaults& defaults) {
                defaults.setInteger("before", 1);
                defaults.beginBatch();
                defaults.setInteger("guanka_2", 3);
                defaults.beginBatch();
                defaults.setInteger("jinbi", 330);
                defaults.endBatch();
                defaults.endBatch();
            },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolders folders;
        const std::string path = folders.databasePath();
        FreshFolders::restart();
        ASSERT_NO_FATAL_FAILURE(setThenKill(path, c.sets));
        KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
        EXPECT_EQ(defaults->integerForKey("before", 0), 1);
        EXPECT_EQ(defaults->integerForKey("guanka_2", 0), c.kept ? 3 : 0);
        EXPECT_EQ(defaults->integerForKey("jinbi", 0), c.kept ? 330 : 0);
    }
}

// The files beside the store whose names are the store's, a dot and more.
std::vector<std::string> asideFiles(const std::string& path)
{
    const std::filesystem::path store(path);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(store.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(store.filename().string() + ".", 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The name a damaged store is kept aside under: its own, ".broken-", the date and the
// time (YYYYMMDD-HHMMSS).
bool isDatedAside(const std::string& aside, const std::string& path)
{
    const std::string prefix = path + ".broken-";
    const std::string stamp = aside.rfind(prefix, 0) == 0 ? aside.substr(prefix.size()) : std::string();
    if (stamp.size() != 15 || stamp[8] != '-') {
        return false;
    }
    for (size_t i = 0; i < stamp.size(); ++i) {
        if (i != 8 && std::isdigit(static_cast<unsigned char>(stamp[i])) == 0) {
            return false;
        }
    }
    return true;
}

TEST(KeyValueDefaultsTest, UnreadableDatabaseIsMovedAsideAndReplaced)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    settingstest::writeFile(path, std::string(4096, 'x'));
    LogCapture log;
    KeyValueDefaults* defaults = KeyValueDefaults::standardDefaults();
    EXPECT_TRUE(defaults->isPersistent());
    const std::vector<std::string> aside = asideFiles(path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(isDatedAside(aside[0], path)) << aside[0];
    EXPECT_EQ(settingstest::readFile(aside[0]), std::string(4096, 'x'));
    EXPECT_TRUE(log.contains("moved to " + aside[0]));
    const KeyValueDefaults::Notice notice = defaults->takeNotice();
    EXPECT_EQ(notice.damage, KeyValueDefaults::Damage::NothingRead);
    EXPECT_EQ(notice.unsaved, KeyValueDefaults::Unsaved::None);
    EXPECT_FALSE(defaults->takeNotice().any()) << "told once";
    EXPECT_TRUE(defaults->takeMovedAside());
    EXPECT_FALSE(defaults->takeMovedAside()) << "told once";
    EXPECT_TRUE(defaults->setInteger("fresh", 3));
    FreshFolders::restart();
    EXPECT_EQ(KeyValueDefaults::standardDefaults()->integerForKey("fresh", 0), 3);
    EXPECT_FALSE(KeyValueDefaults::standardDefaults()->takeNotice().any()) << "the fresh file opens as it is";
}

// A returning player's store: levels, coins, a name, props; the few values the test
// looks at first, so that their records lie at the end of the table's page. The levels
// come in the order play wrote them, not in the order of their keys: the records next
// to each other in the page lie far apart in key order.
const int kLevels = 200;

void storeReturningPlayer(KeyValueDefaults& store)
{
    store.setInteger("jinbi", 5000);
    store.setInteger("guanka_th", 12);
    store.setInteger("userID", 77);
    store.setString("user_name", "张三");
    for (int i = 0; i < kLevels; ++i) {
        const int level = i * 73 % kLevels + 1;
        store.setInteger("guanka_" + std::to_string(level), level % 4);
    }
    for (int prop = 1; prop <= 8; ++prop) {
        store.setInteger("daoju" + std::to_string(prop) + "_num", prop);
    }
}

// Bytes that break the records they land on.
void damage(std::string& bytes, size_t at, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        bytes[at + i] = static_cast<char>((i * 37 + 11) & 0xff);
    }
}

// 600 bytes inside the one page that holds the table's records: SQLite opens the file
// and counts its rows, but reads of most keys fail. What can still be read is kept in a
// fresh file, the damaged one is kept aside as it was, and the player is told once.
TEST(KeyValueDefaultsTest, ADamagedStoreKeepsWhatCanStillBeReadAndIsSetAsideWithItsDate)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    {
        KeyValueDefaults store(path);
        storeReturningPlayer(store);
    }
    std::string bytes = settingstest::readFile(path);
    ASSERT_EQ(bytes.size(), 2u * 4096u) << "the schema's page and the table's page";
    // In the middle of the records, clear of the first values stored (the page's end).
    const size_t damagedFrom = 4096 + 2000;
    const size_t damagedBytes = 600;
    for (const char* key : {"jinbi", "guanka_th", "userID", "user_name"}) {
        const size_t at = bytes.find(key, 4096);
        ASSERT_NE(at, std::string::npos) << key;
        ASSERT_GE(at, damagedFrom + damagedBytes) << key;
    }
    damage(bytes, damagedFrom, damagedBytes);
    settingstest::writeFile(path, bytes);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM defaults", nullptr, nullptr, nullptr), SQLITE_OK)
            << "the damage is one a count does not see";
        EXPECT_NE(sqlite3_exec(db, "SELECT * FROM defaults", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    LogCapture log;
    KeyValueDefaults* store = KeyValueDefaults::standardDefaults();
    EXPECT_TRUE(store->isPersistent());
    const KeyValueDefaults::Notice notice = store->takeNotice();
    EXPECT_EQ(notice.damage, KeyValueDefaults::Damage::PartlyRead);
    EXPECT_EQ(notice.unsaved, KeyValueDefaults::Unsaved::None);
    EXPECT_FALSE(store->takeNotice().any()) << "told once";
    EXPECT_EQ(store->integerForKey("jinbi", 0), 5000);
    EXPECT_EQ(store->integerForKey("guanka_th", 0), 12);
    EXPECT_EQ(store->integerForKey("userID", 0), 77);
    EXPECT_EQ(store->stringForKey("user_name", ""), "张三");
    // Records the damage did not touch are kept, each with its own value; the others
    // are gone, never replaced by another value.
    int kept = 0;
    for (int level = 1; level <= kLevels; ++level) {
        const std::string key = "guanka_" + std::to_string(level);
        if (store->objectForKey(key)) {
            EXPECT_EQ(store->integerForKey(key, -1), level % 4) << key;
            ++kept;
        }
    }
    for (int prop = 1; prop <= 8; ++prop) {
        kept += store->integerForKey("daoju" + std::to_string(prop) + "_num", 0) == prop ? 1 : 0;
    }
    // A record takes 13 to 17 bytes with its pointer: 600 bytes reach at most 48 of them.
    EXPECT_GE(kept, kLevels + 8 - 48);
    EXPECT_LT(kept, kLevels + 8) << "the damage took some values";

    const std::vector<std::string> aside = asideFiles(path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(isDatedAside(aside[0], path)) << aside[0];
    EXPECT_EQ(settingstest::readFile(aside[0]), bytes) << "kept as it was";
    EXPECT_TRUE(log.contains("moved to " + aside[0]));
    EXPECT_TRUE(store->setInteger("jinbi", 5100));

    FreshFolders::restart();
    store = KeyValueDefaults::standardDefaults();
    EXPECT_FALSE(store->takeNotice().any()) << "the fresh file is sound";
    EXPECT_EQ(store->integerForKey("jinbi", 0), 5100);
    EXPECT_EQ(asideFiles(path).size(), 1u);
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

// Root writes any file whatever its mode: the refusals of a read-only file or folder
// reach an ordinary user only. So the store is opened in a child process that, when the
// test runs as root, first hands the test's folder to "nobody" and takes that id; the
// child reports what it found as text. Empty when root cannot take another id.
const uid_t kNobody = 65534;

bool handOver(const std::string& folder)
{
    if (lchown(folder.c_str(), kNobody, kNobody) != 0) {
        return false;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) {
            return false;
        }
    }
    return !error;
}

std::string openedByOrdinaryUser(const std::string& folder, const std::string& path)
{
    int channel[2] = {-1, -1};
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string report;
        const bool ordinary = getuid() != 0
            || (handOver(folder) && setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
        if (ordinary) {
            LogCapture log;
            KeyValueDefaults store(path);
            const KeyValueDefaults::Notice notice = store.takeNotice();
            report = "persistent " + std::to_string(store.isPersistent());
            report += ", unsaved " + std::to_string(static_cast<int>(notice.unsaved));
            report += ", coins " + std::to_string(store.integerForKey("jinbi", -1));
            report += ", name " + store.stringForKey("user_name", "-");
            const bool set = store.setInteger("jinbi", 5100) && store.integerForKey("jinbi", 0) == 5100;
            report += ", set " + std::to_string(set);
            report += ", folder named "
                + std::to_string(log.contains("in memory only") && log.contains("(folder " + folder + ")"));
        }
        const ssize_t written = write(channel[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n = 0; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? report : "the child failed";
}

// A store that cannot be written keeps the run's values in memory and says why, naming
// the folder; a returning player whose file can still be read sees their values; the
// file that is there is neither changed, moved nor removed, and nothing is made beside
// it.
TEST(KeyValueDefaultsTest, AStoreThatCannotBeWrittenSaysWhyAndLeavesTheFileAsItIs)
{
    struct Case {
        const char* name;
        // Sets the store up at path in folder (a returning player's file is there).
        std::function<void(const std::string& folder, const std::string& path)> arrange;
        const char* expected;
    };
    const auto mode = [](const std::string& file, mode_t bits) { ASSERT_EQ(chmod(file.c_str(), bits), 0); };
    const Case cases[] = {
        {"a read-only file", [&](const std::string&, const std::string& path) { mode(path, 0400); },
            "persistent 0, unsaved 1, coins 5000, name 张三, set 1, folder named 1"},
        {"a file of mode 000", [&](const std::string&, const std::string& path) { mode(path, 0); },
            "persistent 0, unsaved 1, coins -1, name -, set 1, folder named 1"},
        {"a read-only folder", [&](const std::string& folder, const std::string&) { mode(folder, 0555); },
            "persistent 0, unsaved 2, coins 5000, name 张三, set 1, folder named 1"},
        {"a read-only folder without the file",
            [&](const std::string& folder, const std::string& path) {
                ASSERT_EQ(unlink(path.c_str()), 0);
                mode(folder, 0555);
            },
            "persistent 0, unsaved 2, coins -1, name -, set 1, folder named 1"},
        {"a folder in its place",
            [&](const std::string&, const std::string& path) {
                ASSERT_EQ(unlink(path.c_str()), 0);
                ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            },
            "persistent 0, unsaved 3, coins -1, name -, set 1, folder named 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempDir dir;
        // The way to the folder is open to every user.
        ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
        const std::string folder = dir.file("data");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/" + KeyValueDefaults::kFileName;
        {
            KeyValueDefaults store(path);
            storeReturningPlayer(store);
        }
        ASSERT_NO_FATAL_FAILURE(c.arrange(folder, path));
        const bool there = fileExists(path);
        const std::string before = settingstest::readFile(path);
        const std::string report = openedByOrdinaryUser(folder, path);
        chmod(folder.c_str(), 0700);
        if (report.empty()) {
            GTEST_SKIP() << "running as root without the right to take another user's id";
        }
        EXPECT_EQ(report, c.expected);
        EXPECT_EQ(fileExists(path), there);
        EXPECT_EQ(settingstest::readFile(path), before) << "the file that is there stays as it was";
        EXPECT_EQ(asideFiles(path), std::vector<std::string>()) << "nothing is made or moved beside it";
    }
}

} // namespace
