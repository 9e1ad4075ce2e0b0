#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <grp.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <climits>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hostkit/SettingsPages.h"
#include "tests/support/RecordShapedFile.h"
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

// The files beside the store whose names are the store's, a dot and more, but for its
// last good copy.
std::vector<std::string> asideFiles(const std::string& path)
{
    const std::filesystem::path store(path);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(store.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(store.filename().string() + ".", 0) == 0
            && entry.path().string() != path + KeyValueDefaults::kLastGoodSuffix) {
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
            "persistent 0, unsaved 5, coins -1, name -, set 1, folder named 1"},
        {"a symbolic link in its place",
            [&](const std::string& folder, const std::string& path) {
                const std::string elsewhere = folder + "/elsewhere.sqlite";
                ASSERT_EQ(rename(path.c_str(), elsewhere.c_str()), 0);
                ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
            },
            "persistent 0, unsaved 6, coins -1, name -, set 1, folder named 1"},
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

// The values of the database at path, each as "kind:value" by key, read without
// writing anything beside it.
std::map<std::string, std::string> storedValues(const std::string& path)
{
    std::map<std::string, std::string> values;
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    const std::string uri = "file:" + path + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT key, kind, value FROM defaults", -1, &rows, nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
            values[key] = std::to_string(sqlite3_column_int(rows, 1)) + ":" + (value != nullptr ? value : "");
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return values;
}

// Every value of the store, as "kind:value" by key.
std::map<std::string, std::string> valuesOf(KeyValueDefaults& store, const std::map<std::string, std::string>& like)
{
    std::map<std::string, std::string> values;
    for (const auto& entry : like) {
        if (const auto value = store.objectForKey(entry.first)) {
            values[entry.first] = std::to_string(static_cast<int>(value->kind)) + ":"
                + (value->kind == KeyValueDefaults::Kind::String ? value->text : std::to_string(value->number));
        }
    }
    return values;
}

void setModifiedTime(const std::string& path, std::time_t when)
{
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

std::time_t modifiedTime(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

const std::time_t kDay = 24 * 60 * 60;

// A start that finds the store sound copies it beside it, whole and owner-only, at most
// once a day: a copy younger than a day (or ahead of the clock by less) stays as it is.
TEST(KeyValueDefaultsTest, ASoundStartKeepsALastGoodCopyAtMostOnceADay)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    const std::string copy = path + KeyValueDefaults::kLastGoodSuffix;
    std::map<std::string, std::string> values;
    {
        KeyValueDefaults store(path);
        values = settingstest::storeReturningPlayer(store);
    }
    EXPECT_FALSE(fileExists(copy)) << "the start that made the store copies nothing of it";
    {
        KeyValueDefaults store(path);
    }
    EXPECT_EQ(storedValues(copy), values) << "copied as the second start found it";
    struct stat info {};
    ASSERT_EQ(lstat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    struct Case {
        const char* name;
        std::time_t age; // of the copy when the store opens
        bool copied;
    };
    const Case cases[] = {
        {"an hour old", 3600, false},
        {"23 hours old", kDay - 3600, false},
        {"a day old", kDay + 60, true},
        {"two days ahead of the clock", -2 * kDay, true},
        {"an hour ahead of the clock", -3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            KeyValueDefaults store(path);
            values["jinbi"] = "1:" + std::to_string(store.integerForKey("jinbi", 0) + 1);
            store.setInteger("jinbi", store.integerForKey("jinbi", 0) + 1);
        }
        const std::map<std::string, std::string> before = storedValues(copy);
        const std::time_t made = std::time(nullptr) - c.age;
        setModifiedTime(copy, made);
        LogCapture log;
        KeyValueDefaults store(path);
        EXPECT_EQ(log.contains("was kept in " + copy), c.copied);
        if (c.copied) {
            EXPECT_EQ(storedValues(copy), values);
            EXPECT_GE(modifiedTime(copy), std::time(nullptr) - 60);
        } else {
            EXPECT_EQ(storedValues(copy), before);
            EXPECT_EQ(modifiedTime(copy), made);
        }
    }
    EXPECT_EQ(asideFiles(path), std::vector<std::string>()) << "no temporary file is left";
}

// Its user may ask for a copy at once, however young the last one: it holds the values
// as they stand, never a batch's half (asked inside one, nothing is copied).
TEST(KeyValueDefaultsTest, ACopyAskedForIsMadeAtOnceOutsideABatch)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    const std::string copy = path + KeyValueDefaults::kLastGoodSuffix;
    {
        KeyValueDefaults store(path);
        settingstest::storeReturningPlayer(store);
    }
    KeyValueDefaults store(path);
    ASSERT_TRUE(fileExists(copy));
    store.setInteger("jinbi", 4321);
    store.beginBatch();
    store.setInteger("jinbi", 5);
    {
        LogCapture log;
        EXPECT_FALSE(store.keepCopyNow());
        EXPECT_TRUE(log.contains("no copy of the settings database " + path + " is made now: a batch is open"));
    }
    EXPECT_NE(storedValues(copy).at("jinbi"), "1:5");
    EXPECT_TRUE(store.endBatch());
    store.setInteger("jinbi", 4321);
    EXPECT_TRUE(store.keepCopyNow());
    EXPECT_EQ(storedValues(copy).at("jinbi"), "1:4321");
    EXPECT_EQ(asideFiles(path), std::vector<std::string>()) << "no temporary file is left";
}

// Day one's values are in the last good copy; day two changed most of them, then the
// store was damaged. It starts from the copy, with every value still readable in the
// damaged file over it, and the player is told what was restored.
TEST(KeyValueDefaultsTest, ADamagedStoreStartsFromItsLastGoodCopyWithWhatCanStillBeReadOverIt)
{
    // restored: what the fresh store says of its values' moments (the copy's alone, or
    // the file's beside the copy's).
    struct Case {
        const char* name;
        void (*damage)(std::string& bytes);
        KeyValueDefaults::Damage told;
        KeyValueDefaults::Restored restored;
    };
    const Case cases[] = {
        {"zero bytes", [](std::string& bytes) { bytes.clear(); }, KeyValueDefaults::Damage::NothingRead,
            KeyValueDefaults::Restored::FromCopy},
        {"no database", [](std::string& bytes) { bytes.assign(bytes.size(), 'x'); },
            KeyValueDefaults::Damage::NothingRead, KeyValueDefaults::Restored::FromCopy},
        {"600 bytes among the records",
            [](std::string& bytes) {
                // In the middle of the table page's cells, clear of the first values
                // stored (the page's end).
                const size_t contentStart =
                    (static_cast<uint8_t>(bytes[4096 + 5]) << 8) | static_cast<uint8_t>(bytes[4096 + 6]);
                damage(bytes, 4096 + contentStart + 100, 600);
            },
            KeyValueDefaults::Damage::PartlyRead, KeyValueDefaults::Restored::MixedMoments},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolders folders;
        const std::string path = folders.databasePath();
        const std::string copy = path + KeyValueDefaults::kLastGoodSuffix;
        std::map<std::string, std::string> dayOne;
        {
            KeyValueDefaults store(path);
            dayOne = settingstest::storeReturningPlayer(store);
        }
        std::map<std::string, std::string> dayTwo = dayOne;
        {
            KeyValueDefaults store(path);
            ASSERT_EQ(storedValues(copy), dayOne) << "day two's start copied day one's values";
            for (int level = 1; level <= 150; ++level) {
                const std::string key = "guanka_" + std::to_string(level);
                store.setInteger(key, 3);
                dayTwo[key] = "1:3";
            }
            store.setInteger("jinbi", 99999);
            dayTwo["jinbi"] = "1:99999";
        }
        const std::time_t made = modifiedTime(copy);
        std::string bytes = settingstest::readFile(path);
        ASSERT_EQ(bytes.size(), 2u * 4096u);
        c.damage(bytes);
        settingstest::writeFile(path, bytes);

        LogCapture log;
        KeyValueDefaults store(path);
        EXPECT_TRUE(store.isPersistent());
        const KeyValueDefaults::Notice notice = store.takeNotice();
        EXPECT_EQ(notice.damage, c.told);
        EXPECT_EQ(notice.unsaved, KeyValueDefaults::Unsaved::None);
        EXPECT_EQ(notice.copyTime, made) << "the notice names the copy the values came from";
        EXPECT_EQ(store.integerForKey(KeyValueDefaults::kRestoredKey, 0), static_cast<int>(c.restored));
        const std::map<std::string, std::string> found = valuesOf(store, dayTwo);
        if (c.told == KeyValueDefaults::Damage::NothingRead) {
            EXPECT_EQ(found, dayOne);
        } else {
            // Each value is day two's, read from the damaged file, or, where the damage
            // took its record, day one's from the copy: none is lost.
            size_t fromCopy = 0;
            for (const auto& entry : dayTwo) {
                SCOPED_TRACE(entry.first);
                ASSERT_EQ(found.count(entry.first), 1u);
                const std::string& value = found.at(entry.first);
                EXPECT_TRUE(value == entry.second || value == dayOne.at(entry.first)) << value;
                fromCopy += value != entry.second ? 1 : 0;
            }
            EXPECT_GE(fromCopy, 1u) << "the damage took some records";
            EXPECT_LE(fromCopy, 48u) << "a record takes 13 bytes or more: 600 bytes reach 48 at most";
            EXPECT_EQ(found.at("jinbi"), "1:99999");
        }
        const std::vector<std::string> aside = asideFiles(path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(isDatedAside(aside[0], path)) << aside[0];
        EXPECT_EQ(settingstest::readFile(aside[0]), bytes) << "kept as it was";
        EXPECT_EQ(log.contains("is empty (zero bytes)"), bytes.empty());
    }
}

// A store lost (a power cut, a cleaner, a sync tool) with its last good copy still
// beside it: missing, or cut to zero bytes whatever journal lies beside it. Each is
// damage: the store starts from the copy, what was there is kept aside, the player is
// told with the copy's date, and that start leaves the copy as it is.
TEST(KeyValueDefaultsTest, ALostStoreStartsFromItsLastGoodCopy)
{
    struct Case {
        const char* name;
        void (*lose)(const std::string& path);
        bool zeroBytesAside; // the cut file is kept aside (a missing one has nothing)
    };
    const Case cases[] = {
        {"missing", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, false},
        {"zero bytes with 4 KiB of garbage as its journal",
            [](const std::string& path) {
                settingstest::writeFile(path, "");
                settingstest::writeFile(path + "-wal", std::string(4096, '\x5a'));
            },
            true},
        {"zero bytes with the journal a killed writer left",
            [](const std::string& path) {
                setThenKill(path, [](KeyValueDefaults& store) {
                    store.setInteger("jinbi", 1);
                    store.setInteger("guanka_th", 1);
                });
                ASSERT_TRUE(settingstest::readFile(path + "-wal").size() > 0) << "the writer's commits are there";
                ASSERT_EQ(truncate(path.c_str(), 0), 0);
            },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolders folders;
        const std::string path = folders.databasePath();
        const std::string copy = path + KeyValueDefaults::kLastGoodSuffix;
        std::map<std::string, std::string> values;
        {
            KeyValueDefaults store(path);
            values = settingstest::storeReturningPlayer(store);
        }
        {
            KeyValueDefaults store(path);
        }
        ASSERT_EQ(storedValues(copy), values);
        c.lose(path);
        const std::time_t made = std::time(nullptr) - 2 * kDay;
        setModifiedTime(copy, made);

        LogCapture log;
        {
            KeyValueDefaults store(path);
            EXPECT_TRUE(store.isPersistent());
            const KeyValueDefaults::Notice notice = store.takeNotice();
            EXPECT_NE(notice.damage, KeyValueDefaults::Damage::None);
            EXPECT_EQ(notice.unsaved, KeyValueDefaults::Unsaved::None);
            EXPECT_EQ(notice.copyTime, made);
            std::map<std::string, std::string> found = valuesOf(store, values);
            EXPECT_EQ(found, values);
            EXPECT_EQ(store.integerForKey(KeyValueDefaults::kRestoredKey, 0),
                static_cast<int>(KeyValueDefaults::Restored::FromCopy));
        }
        EXPECT_TRUE(log.contains(std::to_string(values.size()) + " values came from the last good copy"));
        EXPECT_EQ(modifiedTime(copy), made) << "the start that restored it leaves the copy alone";
        std::vector<std::string> aside = asideFiles(path);
        if (c.zeroBytesAside) {
            ASSERT_EQ(aside.size(), 2u) << "the file and its journal";
            EXPECT_TRUE(isDatedAside(aside[0], path)) << aside[0];
            EXPECT_EQ(settingstest::readFile(aside[0]), "");
            EXPECT_EQ(aside[1], aside[0] + "-wal");
        } else {
            EXPECT_EQ(aside, std::vector<std::string>());
        }
        KeyValueDefaults store(path);
        EXPECT_FALSE(store.takeNotice().any()) << "the restored store is sound";
    }
}

// A new player has no store and no copy: the store is made without a word, and no copy
// is made of it until a later start finds it sound.
TEST(KeyValueDefaultsTest, ANewPlayerStartsCleanAndSilently)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    const std::string copy = path + KeyValueDefaults::kLastGoodSuffix;
    LogCapture log;
    {
        KeyValueDefaults store(path);
        EXPECT_TRUE(store.isPersistent());
        EXPECT_FALSE(store.takeNotice().any());
        EXPECT_TRUE(store.setInteger("jinbi", 100));
    }
    EXPECT_FALSE(fileExists(copy));
    EXPECT_FALSE(log.contains("last good copy"));
    EXPECT_EQ(asideFiles(path), std::vector<std::string>());
    {
        KeyValueDefaults store(path);
        EXPECT_FALSE(store.takeNotice().any());
    }
    EXPECT_EQ(storedValues(copy), (std::map<std::string, std::string>{{"jinbi", "1:100"}}));
}

// A data folder reached through a link (a linked folder, or a linked parent such as a
// linked home) keeps the store: it is written in the real folder and read back, its last
// good copy beside it. A store file that is itself a link there is still refused.
TEST(KeyValueDefaultsTest, AStoreReachedThroughALinkedFolderOrParentSaves)
{
    testfiles::TempDir dir;
    struct Case {
        const char* name;
        std::string real;   // the data folder
        std::string target; // what the link names
        std::string link;
        std::string path; // the store's path as the game is given it
    };
    const std::string file = KeyValueDefaults::kFileName;
    const Case cases[] = {
        {"a linked data folder", dir.file("real-data"), dir.file("real-data"), dir.file("linked-data"),
            dir.file("linked-data/") + file},
        {"a linked parent", dir.file("real-home/savlen"), dir.file("real-home"), dir.file("home"),
            dir.file("home/savlen/") + file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(c.real);
        ASSERT_EQ(symlink(c.target.c_str(), c.link.c_str()), 0);
        const std::string real = c.real + "/" + file;
        {
            KeyValueDefaults store(c.path);
            EXPECT_TRUE(store.isPersistent());
            EXPECT_FALSE(store.takeNotice().any());
            EXPECT_TRUE(store.setInteger("jinbi", 321));
        }
        struct stat info {};
        ASSERT_EQ(lstat(real.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        {
            KeyValueDefaults store(c.path);
            EXPECT_TRUE(store.isPersistent());
            EXPECT_FALSE(store.takeNotice().any());
            EXPECT_EQ(valuesOf(store, {{"jinbi", ""}}), (std::map<std::string, std::string>{{"jinbi", "1:321"}}));
        }
        EXPECT_EQ(storedValues(real + KeyValueDefaults::kLastGoodSuffix).at("jinbi"), "1:321");

        // A journal that is a link is not followed either: nothing is written through it.
        const std::string journal = c.real + "-elsewhere.sqlite-wal";
        settingstest::writeFile(journal, "");
        ASSERT_EQ(symlink(journal.c_str(), (real + "-wal").c_str()), 0);
        {
            KeyValueDefaults store(c.path);
            EXPECT_FALSE(store.isPersistent());
            EXPECT_NE(store.takeNotice().unsaved, KeyValueDefaults::Unsaved::None);
            store.setInteger("jinbi", 5);
        }
        EXPECT_EQ(settingstest::readFile(journal), "");
        ASSERT_EQ(unlink((real + "-wal").c_str()), 0);
        EXPECT_EQ(storedValues(real).at("jinbi"), "1:321") << "the store itself is left as it was";

        const std::string elsewhere = c.real + "-elsewhere.sqlite";
        ASSERT_EQ(rename(real.c_str(), elsewhere.c_str()), 0);
        ASSERT_EQ(symlink(elsewhere.c_str(), real.c_str()), 0);
        KeyValueDefaults store(c.path);
        EXPECT_FALSE(store.isPersistent());
        EXPECT_EQ(store.takeNotice().unsaved, KeyValueDefaults::Unsaved::SymbolicLink);
    }
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value, size_t count)
{
    settingstest::putBigEndian(bytes, at, value, count);
}

// Damaged stores where the last good copy once won over what the file still held whole.
// Day one's values are in the copy; day two won a level (coins, level, its stars) and
// wrote two long texts; then the file was damaged. Every value read whole from the file
// is day two's; the copy gives only what the file holds no whole record of, and chooses
// only between whole records of one key that no tree orders (another table's values of
// two keys, against the table's own, which the copy holds). Records over crossing
// overflow chains are dropped, never pieced together. A record found only on a free page
// is older than the copy: it fills only a key the copy holds no value for.
TEST(KeyValueDefaultsTest, AWholeRecordOfTheFileNeverLosesToTheLastGoodCopy)
{
    struct Case {
        const char* name;
        // Makes the day-one file (before the store writes to it); may be empty.
        std::function<void(const std::string& path)> prepare;
        std::function<void(std::string& bytes)> damage;
        std::map<std::string, std::string> expected; // over day two's values
        bool copyDated;                              // values came from the copy
        bool chainsDropped = false;
    };
    const std::string longA(6000, 'a');
    const std::string longB(6000, 'b');
    const Case cases[] = {
        {"the free list names the table's page, whose type byte is damaged", nullptr,
            [](std::string& bytes) {
                putBigEndian(bytes, 32, 2, 4);
                putBigEndian(bytes, 36, 1, 4);
                bytes[4096] = 0x55;
            },
            {}, false},
        {"a table of the same shape on lower pages, page 1 damaged",
            [](const std::string& path) {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(db,
                              "CREATE TABLE earlier (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                              " WITHOUT ROWID; INSERT INTO earlier VALUES ('zuanshi', 1, 7), ('userID', 1, 1);",
                              nullptr, nullptr, nullptr),
                    SQLITE_OK);
                sqlite3_close(db);
            },
            [](std::string& bytes) { damage(bytes, 0, 4096); }, {}, false},
        {"two overflow chains that cross", nullptr,
            [&](std::string& bytes) {
                // The local part of each text's record is 489 bytes of its payload, after
                // two bytes of payload size and five of record header.
                const size_t a = bytes.find("longa\x02" "aaaa");
                const size_t b = bytes.find("longb\x02" "bbbb");
                ASSERT_NE(a, std::string::npos);
                ASSERT_NE(b, std::string::npos);
                const uint32_t aFirst = (static_cast<uint8_t>(bytes[a + 484]) << 24)
                    | (static_cast<uint8_t>(bytes[a + 485]) << 16) | (static_cast<uint8_t>(bytes[a + 486]) << 8)
                    | static_cast<uint8_t>(bytes[a + 487]);
                putBigEndian(bytes, b + 484, aFirst, 4);
            },
            {{"longa", "2:" + std::string(6000, 'A')}, {"longb", "2:" + std::string(6000, 'B')}}, true, true},
        {"the coins' record is damaged; older records of the coins and of a key never stored since lie on a "
         "free page",
            nullptr,
            [](std::string& bytes) {
                // The live record's header claims more bytes than the record holds.
                const size_t live = bytes.find(std::string("\x04\x17\x09\x02jinbi"), 4096);
                ASSERT_NE(live, std::string::npos);
                bytes[live] = 0x7f;
                // A free-list trunk page appended to the file, naming no leaves.
                const uint32_t trunk = static_cast<uint32_t>(bytes.size() / 4096 + 1);
                std::string page(4096, '\0');
                page.replace(200, 11, std::string("\x0a\x04\x17\x09\x01jinbi\x07", 11));
                page.replace(300, 13, std::string("\x0c\x04\x1b\x09\x01xinshou\x01", 13));
                bytes += page;
                putBigEndian(bytes, 28, trunk, 4);
                putBigEndian(bytes, 32, trunk, 4);
                putBigEndian(bytes, 36, 1, 4);
                const hostkit::SettingsPages::Rows found = hostkit::SettingsPages::rows(bytes);
                ASSERT_EQ(found.count("jinbi"), 1u);
                EXPECT_EQ(found.at("jinbi").standing, hostkit::SettingsPages::Standing::Stale);
                EXPECT_EQ(found.at("jinbi").number, 7);
            },
            {{"jinbi", "1:100"}, {"xinshou", "1:1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolders folders;
        const std::string path = folders.databasePath();
        if (c.prepare) {
            c.prepare(path);
        }
        std::map<std::string, std::string> dayOne;
        {
            KeyValueDefaults store(path);
            dayOne = settingstest::storeReturningPlayer(store);
            store.setInteger("jinbi", 100);
            store.setInteger("guanka_th", 4);
            store.setString("longa", std::string(6000, 'A'));
            store.setString("longb", std::string(6000, 'B'));
        }
        dayOne["jinbi"] = "1:100";
        dayOne["guanka_th"] = "1:4";
        // Day two's start copies day one (a start that made the file copies nothing).
        std::remove((path + KeyValueDefaults::kLastGoodSuffix).c_str());
        std::map<std::string, std::string> dayTwo = dayOne;
        {
            KeyValueDefaults store(path);
            store.setInteger("jinbi", 220);
            store.setInteger("guanka_th", 5);
            store.setInteger("guanka_5", 3);
            store.setString("longa", longA);
            store.setString("longb", longB);
        }
        dayTwo["jinbi"] = "1:220";
        dayTwo["guanka_th"] = "1:5";
        dayTwo["guanka_5"] = "1:3";
        dayTwo["longa"] = "2:" + longA;
        dayTwo["longb"] = "2:" + longB;
        const std::string copy = path + KeyValueDefaults::kLastGoodSuffix;
        ASSERT_EQ(storedValues(copy).at("jinbi"), "1:100") << "the copy holds day one";
        const std::time_t made = modifiedTime(copy);
        std::string bytes = settingstest::readFile(path);
        c.damage(bytes);
        settingstest::writeFile(path, bytes);

        LogCapture log;
        KeyValueDefaults store(path);
        const KeyValueDefaults::Notice notice = store.takeNotice();
        EXPECT_EQ(notice.damage, KeyValueDefaults::Damage::PartlyRead);
        EXPECT_EQ(notice.copyTime, c.copyDated ? made : 0);
        std::map<std::string, std::string> expected = dayTwo;
        for (const auto& entry : c.expected) {
            expected[entry.first] = entry.second;
        }
        EXPECT_EQ(valuesOf(store, expected), expected);
        EXPECT_EQ(log.contains("were dropped: their overflow chains"), c.chainsDropped);
    }
}

// A start ended (killed, out of memory) while it read a damaged store moved aside: the
// next start does not read it again. Without a fresh store it starts from the last good
// copy and tells the player; with one (the start ended just before keeping the damaged
// file aside) it only keeps it aside.
TEST(KeyValueDefaultsTest, AReadingThatEndedAStartIsNotTriedAgain)
{
    for (const bool freshMade : {false, true}) {
        SCOPED_TRACE(freshMade ? "the fresh store was made" : "no fresh store");
        FreshFolders folders;
        const std::string path = folders.databasePath();
        const std::string salvaging = path + KeyValueDefaults::kSalvagingSuffix;
        std::map<std::string, std::string> values;
        {
            KeyValueDefaults store(path);
            values = settingstest::storeReturningPlayer(store);
        }
        const std::string copy = path + KeyValueDefaults::kLastGoodSuffix;
        {
            KeyValueDefaults store(path);
        }
        const std::time_t made = modifiedTime(copy);
        const std::string damaged(8192, '\x81');
        settingstest::writeFile(salvaging, damaged);
        if (!freshMade) {
            ASSERT_EQ(unlink(path.c_str()), 0);
        }
        LogCapture log;
        KeyValueDefaults store(path);
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(valuesOf(store, values), values);
        const KeyValueDefaults::Notice notice = store.takeNotice();
        EXPECT_EQ(notice.damage, freshMade ? KeyValueDefaults::Damage::None : KeyValueDefaults::Damage::NothingRead);
        EXPECT_EQ(notice.copyTime, freshMade ? 0 : made);
        EXPECT_EQ(log.contains("it is not read again"), !freshMade);
        EXPECT_FALSE(log.contains("more values were read from the pages"));
        const std::vector<std::string> aside = asideFiles(path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(isDatedAside(aside[0], path)) << aside[0];
        EXPECT_EQ(settingstest::readFile(aside[0]), damaged);
    }
}

// A store grown to 64 KiB with pages whose every cell pointer names one record over a
// self-linked overflow page: the start reads it once, keeps the player's values and
// keeps the file aside.
TEST(KeyValueDefaultsTest, ASelfLinkedOverflowStoreKeepsThePlayersValues)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    std::map<std::string, std::string> values;
    {
        KeyValueDefaults store(path);
        values = settingstest::storeReturningPlayer(store);
    }
    const std::string crafted = settingstest::selfLinkedStore(settingstest::readFile(path), 64 * 1024);
    settingstest::writeFile(path, crafted);
    KeyValueDefaults store(path);
    EXPECT_TRUE(store.isPersistent());
    EXPECT_EQ(valuesOf(store, values), values);
    EXPECT_FALSE(store.objectForKey("k").has_value()) << "the record over the self-linked page is not whole";
    EXPECT_EQ(store.takeNotice().damage, KeyValueDefaults::Damage::PartlyRead);
    const std::vector<std::string> aside = asideFiles(path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(settingstest::readFile(aside[0]), crafted);
}

// A file that is no database but packed with record-shaped cells (a few megabytes of
// them once left a store of hundreds of thousands of junk keys, and a copy of it): the
// salvage keeps at most the record cap, and the store left behind is no bigger than
// those records need.
TEST(KeyValueDefaultsTest, ARecordShapedFileLeavesAStoreOfAtMostTheRecordCap)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    const std::string crafted = settingstest::recordShapedFile(4u << 20);
    settingstest::writeFile(path, crafted);
    LogCapture log;
    {
        KeyValueDefaults store(path);
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(store.takeNotice().damage, KeyValueDefaults::Damage::PartlyRead);
        EXPECT_EQ(store.integerForKey("r0000400", -1), 400 % 100);
    }
    EXPECT_TRUE(log.contains("stopped at 10000 records"));
    // Besides the records, the mark that the values came from the pages.
    std::map<std::string, std::string> stored = storedValues(path);
    EXPECT_EQ(stored[KeyValueDefaults::kRestoredKey], "1:2");
    EXPECT_EQ(stored[KeyValueDefaults::kRestoredKeysKey], "2:*") << "too many to list: any value may be old";
    stored.erase(KeyValueDefaults::kRestoredKey);
    stored.erase(KeyValueDefaults::kRestoredKeysKey);
    EXPECT_EQ(stored.size(), hostkit::SettingsPages::kMostRecords);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A record of these takes 15 bytes and its cell pointer 2; pages are filled to two
    // thirds at worst.
    EXPECT_LE(static_cast<size_t>(info.st_size), hostkit::SettingsPages::kMostRecords * 17 * 3 / 2 + 3 * 4096);
    const std::vector<std::string> aside = asideFiles(path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(settingstest::readFile(aside[0]), crafted);
}

// A batch one of whose writes fails is dropped whole: the writes before it in the batch
// are rolled back, the later ones refused, the end says so, and the values stored
// before the batch stay. The next batch is whole again.
TEST(KeyValueDefaultsTest, ABatchWithAFailedWriteKeepsNoneOfItsWrites)
{
    struct Case {
        const char* name;
        bool (*batch)(KeyValueDefaults&); // the outermost end's answer
    };
    const Case cases[] = {
        {"a write refused",
            [](KeyValueDefaults& store) {
                store.beginBatch();
                EXPECT_TRUE(store.setInteger("guanka_2", 3));
                EXPECT_FALSE(store.setInteger("refused", 1));
                EXPECT_FALSE(store.setInteger("jinbi", 330)) << "a later write is refused";
                EXPECT_FALSE(store.removeObjectForKey("before"));
                return store.endBatch();
            }},
        {"a write refused in an inner batch",
            [](KeyValueDefaults& store) {
                store.beginBatch();
                EXPECT_TRUE(store.setInteger("guanka_2", 3));
                store.beginBatch();
                EXPECT_FALSE(store.setInteger("refused", 1));
                EXPECT_FALSE(store.endBatch()) << "the inner end tells";
                EXPECT_FALSE(store.setInteger("jinbi", 330));
                return store.endBatch();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolders folders;
        const std::string path = folders.databasePath();
        KeyValueDefaults store(path);
        ASSERT_TRUE(store.setInteger("before", 1));
        {
            // The database refuses one key, as it would refuse a write on a full disk.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db,
                          "CREATE TRIGGER refuse BEFORE INSERT ON defaults WHEN NEW.key = 'refused'"
                          " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        }
        LogCapture log;
        EXPECT_FALSE(c.batch(store));
        EXPECT_TRUE(log.contains("is dropped whole"));
        EXPECT_TRUE(log.contains("\"jinbi\" is not written"));
        EXPECT_EQ(store.integerForKey("before", 0), 1);
        EXPECT_FALSE(store.objectForKey("guanka_2").has_value());
        EXPECT_FALSE(store.objectForKey("jinbi").has_value());
        store.beginBatch();
        EXPECT_TRUE(store.setInteger("jinbi", 330));
        EXPECT_TRUE(store.endBatch());
        EXPECT_EQ(store.integerForKey("jinbi", 0), 330);
    }
}

// A full disk (a file-size limit in a child process): SQLite rolls the batch's
// transaction back on its own when it must spill its pages; none of the batch's writes
// may be committed after that on its own.
TEST(KeyValueDefaultsTest, ABatchOnAFullDiskKeepsNoneOfItsWrites)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    {
        KeyValueDefaults store(path);
        ASSERT_TRUE(store.setInteger("before", 1));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KeyValueDefaults store(path);
        const struct rlimit limit = {256 * 1024, 256 * 1024};
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(10);
        }
        store.beginBatch();
        store.setInteger("guanka_1", 3);
        for (int i = 0; i < 40; ++i) {
            store.setString("big_" + std::to_string(i), std::string(64 * 1024, 'b'));
        }
        const bool lastStored = store.setInteger("jinbi", 330);
        const bool ended = store.endBatch();
        _exit((lastStored ? 1 : 0) | (ended ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the last write refused and the end told (1: written, 2: ended well)";
    KeyValueDefaults store(path);
    EXPECT_EQ(store.integerForKey("before", 0), 1);
    EXPECT_FALSE(store.objectForKey("guanka_1").has_value());
    EXPECT_FALSE(store.objectForKey("jinbi").has_value());
    EXPECT_FALSE(store.objectForKey("big_0").has_value());
    EXPECT_FALSE(store.objectForKey("big_39").has_value());
}

// Runs SQL on the database at path as another program would, the store closed.
void runSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The objects of the database at path, as "type name".
std::vector<std::string> schemaOf(const std::string& path)
{
    std::vector<std::string> objects;
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema ORDER BY name", -1, &rows, nullptr)
            == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            objects.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))) + " "
                + reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return objects;
}

// Day one's values in the last good copy, day two's (more coins, level 62) in the store.
struct TwoDays {
    std::map<std::string, std::string> one;
    std::map<std::string, std::string> two;
};

TwoDays storeTwoDays(const std::string& path)
{
    TwoDays days;
    {
        KeyValueDefaults store(path);
        days.one = settingstest::storeReturningPlayer(store);
    }
    days.two = days.one;
    KeyValueDefaults store(path);
    store.setInteger("jinbi", 123456);
    days.two["jinbi"] = "1:123456";
    store.setInteger("guanka_th", 62);
    days.two["guanka_th"] = "1:62";
    return days;
}

// A store whose schema is not the store's own (edited by another program) is kept aside
// as a damaged one, before any of its objects acts: its values are read where
// "defaults" still is the store's table, the last good copy gives the rest, the player
// is told, and the fresh store's writes stick.
TEST(KeyValueDefaultsTest, AStoreOfAForeignSchemaIsKeptAsideAndTheLastGoodCopyUsed)
{
    struct Case {
        const char* name;
        const char* sql;
        bool valuesRead; // day two's values read from the file, else day one's from the copy
    };
    const Case cases[] = {
        {"a trigger deleting every row on update",
            "CREATE TRIGGER wipe AFTER UPDATE ON defaults BEGIN DELETE FROM defaults; END;", true},
        {"defaults made a view",
            "ALTER TABLE defaults RENAME TO kept; CREATE VIEW defaults AS SELECT * FROM kept;", false},
        {"another table", "CREATE TABLE extra (x INTEGER);", true},
        {"another column", "ALTER TABLE defaults ADD COLUMN note TEXT;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolders folders;
        const std::string path = folders.databasePath();
        const TwoDays days = storeTwoDays(path);
        runSql(path, c.sql);
        const std::string foreign = settingstest::readFile(path);

        LogCapture log;
        {
            KeyValueDefaults store(path);
            EXPECT_TRUE(store.isPersistent());
            const KeyValueDefaults::Notice notice = store.takeNotice();
            EXPECT_TRUE(notice.foreignSchema);
            EXPECT_EQ(notice.damage,
                c.valuesRead ? KeyValueDefaults::Damage::PartlyRead : KeyValueDefaults::Damage::NothingRead);
            EXPECT_EQ(notice.copyTime != 0, !c.valuesRead) << "the copy gave the values";
            EXPECT_EQ(valuesOf(store, days.two), c.valuesRead ? days.two : days.one);
            // An update of every key: nothing of the foreign schema acts on it.
            EXPECT_TRUE(store.setInteger("jinbi", 7));
            EXPECT_TRUE(store.setInteger("guanka_th", 63));
            EXPECT_EQ(store.integerForKey("zuanshi", -1), 120);
            EXPECT_EQ(store.integerForKey(KeyValueDefaults::kRestoredKey, 0),
                static_cast<int>(
                    c.valuesRead ? KeyValueDefaults::Restored::None : KeyValueDefaults::Restored::FromCopy));
        }
        EXPECT_TRUE(log.contains("holds what the store never makes"));
        EXPECT_EQ(schemaOf(path), std::vector<std::string>{"table defaults"});
        const std::vector<std::string> aside = asideFiles(path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(isDatedAside(aside[0], path)) << aside[0];
        EXPECT_EQ(settingstest::readFile(aside[0]), foreign) << "kept as it was";
        KeyValueDefaults store(path);
        EXPECT_FALSE(store.takeNotice().any()) << "the fresh store is its own";
        EXPECT_EQ(store.integerForKey("guanka_th", 0), 63);
    }
}

// A value the store never writes (a blob, text under an integer's kind, a string past
// its bound) is dropped at open and the last good copy's value of its key takes its
// place (the key stays unset when the copy has none); the values are then marked as of
// mixed moments. The next start reads none of it.
// The keys of another moment add up while no one took note of the mark; a mark of an
// older version, which listed none, says any value may be of another moment.
TEST(KeyValueDefaultsTest, TheKeysOfAnotherMomentAddUpUntilTheMarkIsTaken)
{
    FreshFolders folders;
    const std::string path = folders.databasePath();
    storeTwoDays(path);
    const auto listAfter = [&path](const std::string& sql) {
        runSql(path, sql);
        const KeyValueDefaults store(path);
        return store.stringForKey(KeyValueDefaults::kRestoredKeysKey, "none");
    };
    EXPECT_EQ(listAfter("UPDATE defaults SET value = '5000' WHERE key = 'zuanshi'"), "zuanshi");
    EXPECT_EQ(listAfter("UPDATE defaults SET value = '7' WHERE key = 'jinbi'"), "jinbi\nzuanshi");
    EXPECT_EQ(listAfter("DELETE FROM defaults WHERE key = 'hostkit.restored_keys'; "
                        "UPDATE defaults SET value = '8' WHERE key = 'guanka_th'"),
        KeyValueDefaults::kAnyKey);
}

TEST(KeyValueDefaultsTest, AnUnfitValueIsDroppedLoggedAndRepairedFromTheLastGoodCopy)
{
    struct Case {
        const char* name;
        const char* key;
        std::string sql;
        std::string logged;
        const char* repaired; // the value after the start, "" for unset
    };
    const std::string big = std::to_string(KeyValueDefaults::kLargestValue + 1);
    const Case cases[] = {
        {"a 12 MiB blob as the coins", "jinbi",
            "UPDATE defaults SET value = zeroblob(12 * 1024 * 1024) WHERE key = 'jinbi'",
            "is dropped: a blob of 12582912 bytes as kind 1", "1:98765"},
        {"text under an integer's kind", "zuanshi", "UPDATE defaults SET value = '5000' WHERE key = 'zuanshi'",
            "a text of 4 bytes as kind 1", "1:120"},
        {"a string past the bound", "user_name",
            "UPDATE defaults SET value = CAST(zeroblob(" + big + ") AS TEXT) WHERE key = 'user_name'",
            "a text of " + big + " bytes as kind 2", "2:张三"},
        {"a blob of a key the copy lacks", "fresh",
            "INSERT INTO defaults VALUES ('fresh', 1, x'0102')", "the key is left unset", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolders folders;
        const std::string path = folders.databasePath();
        const TwoDays days = storeTwoDays(path);
        runSql(path, c.sql);
        LogCapture log;
        const auto started = std::chrono::steady_clock::now();
        {
            KeyValueDefaults store(path);
            EXPECT_FALSE(store.takeNotice().any()) << "the store itself is sound";
            std::map<std::string, std::string> repaired;
            if (c.repaired[0] != '\0') {
                repaired[c.key] = c.repaired;
            }
            EXPECT_EQ(valuesOf(store, {{c.key, ""}}), repaired);
            EXPECT_EQ(store.integerForKey("guanka_th", 0), 62) << "the other values stay day two's";
            EXPECT_EQ(store.integerForKey(KeyValueDefaults::kRestoredKey, 0),
                static_cast<int>(KeyValueDefaults::Restored::MixedMoments));
            EXPECT_EQ(store.stringForKey(KeyValueDefaults::kRestoredKeysKey, ""), c.key)
                << "only that value is of another moment";
        }
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains("which the store never writes"));
        // Generous: a start that still read the value would take seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_LT(info.st_size, 1 << 20) << "the pages the value took are given back";
        LogCapture again;
        KeyValueDefaults store(path);
        EXPECT_FALSE(again.contains("which the store never writes")) << "repaired for good";
    }
    FreshFolders folders;
    KeyValueDefaults store(folders.databasePath());
    LogCapture log;
    EXPECT_FALSE(store.setString("long", std::string(KeyValueDefaults::kLargestValue + 1, 'x')));
    EXPECT_TRUE(log.contains("the setting \"long\" is not stored"));
    EXPECT_FALSE(store.objectForKey("long").has_value());
}

} // namespace
