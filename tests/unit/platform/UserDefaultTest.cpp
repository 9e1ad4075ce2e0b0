/*
 * Tests settings that live in an SQLite store and are moved there, key by key, from an older XML
 * file. Most tests write the old file first, then read or set keys through UserDefault, and look
 * at the store through KeyValueDefaults and at what is left of the file. FreshFolders is set up
 * before any settings are touched, and FreshFolders::restart() stands for a new run on the same
 * folders; the instance is fetched again after it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/SettingsTestSupport.h"

namespace {

using engine::UserDefault;
using hostkit::KeyValueDefaults;
using settingstest::fileExists;
using settingstest::FreshFolders;
using settingstest::LogCapture;
using settingstest::readFile;
using settingstest::writeFile;

// The tag of an entry is its key, and the text inside is its value. Entries go in as raw XML, so
// callers must escape markup themselves.
std::string legacyDocument(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>" + entries + "</userDefaultRoot>\n";
}

TEST(UserDefaultTest, ValuesSurviveANewStoreAndANewProcess)
{
    FreshFolders folders;
    UserDefault::getInstance()->setIntegerForKey("jinbi", 120);
    UserDefault::getInstance()->setBoolForKey("music", false);
    UserDefault::getInstance()->setStringForKey("username", "张三");

    FreshFolders::restart();
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("jinbi"), 120);
    EXPECT_FALSE(settings->getBoolForKey("music", true));
    EXPECT_EQ(settings->getStringForKey("username"), "张三");

    // Another process sees them too, and its own writes reach this one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens the settings anew instead of using those copied by fork; SQLite
        // connections must not be carried across one.
        FreshFolders::restart();
        UserDefault* own = UserDefault::getInstance();
        const bool same = own->getIntegerForKey("jinbi") == 120 && own->getStringForKey("username") == "张三";
        own->setIntegerForKey("zuanshi", 9);
        // The verdict travels in the exit code, since a failed expectation in the child would not
        // reach the parent. _exit skips destructors and exit handlers, so the child does not run
        // the destructor of folders, which the parent still uses.
        _exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Read after waitpid, so the child's write is complete; the parent sees it without a restart.
    EXPECT_EQ(settings->getIntegerForKey("zuanshi"), 9);
}

TEST(UserDefaultTest, UnknownKeysGiveTheDefault)
{
    FreshFolders folders;
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_FALSE(settings->getBoolForKey("nothing"));
    EXPECT_TRUE(settings->getBoolForKey("nothing", true));
    EXPECT_EQ(settings->getIntegerForKey("nothing"), 0);
    EXPECT_EQ(settings->getIntegerForKey("nothing", 33), 33);
    EXPECT_EQ(settings->getStringForKey("nothing"), "");
    EXPECT_EQ(settings->getStringForKey("nothing", "abc"), "abc");
    // A null key counts as unknown and gives the default, and setting one must simply return.
    EXPECT_EQ(settings->getIntegerForKey(static_cast<const char*>(nullptr), 4), 4);
    settings->setIntegerForKey(static_cast<const char*>(nullptr), 1);
    EXPECT_EQ(UserDefault::sharedInstance(), settings);
}

TEST(UserDefaultTest, LegacyIntegerMovesToTheStoreAndLeavesTheFile)
{
    FreshFolders folders;
    writeFile(folders.legacyPath(), legacyDocument("<jinbi>120</jinbi><tili>5</tili>"));
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(UserDefault::getXMLFilePath(), folders.legacyPath());

    EXPECT_EQ(settings->getIntegerForKey("jinbi"), 120);
    // Asks the store directly with default 0, so 120 proves that the read moved the value.
    EXPECT_EQ(KeyValueDefaults::standardDefaults()->integerForKey("jinbi", 0), 120);
    const std::string left = readFile(folders.legacyPath());
    EXPECT_EQ(left.find("jinbi"), std::string::npos);
    EXPECT_NE(left.find("<tili>5</tili>"), std::string::npos);

    // The next read comes from the store.
    KeyValueDefaults::standardDefaults()->setInteger("jinbi", 121);
    EXPECT_EQ(settings->getIntegerForKey("jinbi"), 121);
}

TEST(UserDefaultTest, LegacyTextsConvertAsTheOldStoreWroteThem)
{
    struct Case {
        const char* text;
        bool truth;
        int integer;
    };
    // Of these texts only the exact "true" is true. Integers skip leading blanks, stop at the
    // first character that is no digit and clamp: " 42abc" gives 42, "abc" 0, and 99999999999 the
    // largest 32-bit value, 2147483647.
    const Case cases[] = {
        {"true", true, 0},
        {"TRUE", false, 0},
        {"1", false, 1},
        {" 42abc", false, 42},
        {"-8", false, -8},
        {"abc", false, 0},
        {"99999999999", false, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FreshFolders folders;
        // The same text goes under three keys because a read moves its entry out of the file as
        // the kind asked for.
        writeFile(folders.legacyPath(),
            legacyDocument(std::string("<b>") + c.text + "</b><i>" + c.text + "</i><s>" + c.text + "</s>"));
        UserDefault* settings = UserDefault::getInstance();
        // The default is the opposite of the expected value, and -1 below is no case's result, so
        // a default cannot pass for a converted value.
        EXPECT_EQ(settings->getBoolForKey("b", !c.truth), c.truth);
        EXPECT_EQ(settings->getIntegerForKey("i", -1), c.integer);
        EXPECT_EQ(settings->getStringForKey("s"), c.text);
        // Migrated once: the store answers now, with the kind it was migrated as.
        const auto stored = KeyValueDefaults::standardDefaults()->objectForKey("b");
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->kind, KeyValueDefaults::Kind::Boolean);
    }
}

TEST(UserDefaultTest, LegacyStringKeepsItsTextAndMarkup)
{
    FreshFolders folders;
    writeFile(folders.legacyPath(), legacyDocument("<username>张三 &amp; &lt;李四&gt;</username>"));
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("username"), "张三 & <李四>");
    // After the restart the text comes from the store, which must hold the decoded characters, not
    // the entities.
    FreshFolders::restart();
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("username"), "张三 & <李四>");
}

TEST(UserDefaultTest, SettingALegacyKeyRemovesItThereSoTheOldValueNeverReturns)
{
    FreshFolders folders;
    writeFile(folders.legacyPath(), legacyDocument("<jinbi>120</jinbi><music>true</music>"));
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("jinbi", 5);
    // An entry left here could be migrated again by a later read and replace 5 with 120.
    EXPECT_EQ(readFile(folders.legacyPath()).find("jinbi"), std::string::npos);
    EXPECT_EQ(settings->getIntegerForKey("jinbi"), 5);
    FreshFolders::restart();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("jinbi"), 5);
}

// A store that can only be kept in memory loses its values at the end of the run: the
// old file keeps every entry, read or set, for a run that can save them.
TEST(UserDefaultTest, LegacyEntriesStayWhileTheStoreCannotBeSaved)
{
    FreshFolders folders;
    // A directory where the database file belongs keeps SQLite from opening it, so the store falls
    // back to memory. It must be made before the first getInstance.
    ASSERT_EQ(mkdir(folders.databasePath().c_str(), 0700), 0);
    const std::string document = legacyDocument("<jinbi>120</jinbi><music>true</music>");
    writeFile(folders.legacyPath(), document);
    UserDefault* settings = UserDefault::getInstance();
    ASSERT_FALSE(KeyValueDefaults::standardDefaults()->isPersistent());
    EXPECT_EQ(settings->getIntegerForKey("jinbi"), 120);
    settings->setBoolForKey("music", false);
    EXPECT_FALSE(settings->getBoolForKey("music", true));
    EXPECT_EQ(readFile(folders.legacyPath()), document);
}

TEST(UserDefaultTest, EmptyLegacyRootIsDeletedByTheNextLookup)
{
    FreshFolders folders;
    writeFile(folders.legacyPath(), legacyDocument("<jinbi>120</jinbi>"));
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("jinbi"), 120);
    // The file is left with an empty root; the next lookup of any key deletes it.
    EXPECT_TRUE(fileExists(folders.legacyPath()));
    EXPECT_FALSE(settings->getBoolForKey("other"));
    EXPECT_FALSE(fileExists(folders.legacyPath()));
    EXPECT_FALSE(UserDefault::isXMLFileExist());
}

TEST(UserDefaultTest, MissingLegacyFileIsLookedForOnlyOncePerRun)
{
    FreshFolders folders;
    UserDefault* settings = UserDefault::getInstance();
    // This miss is remembered for the rest of the run, so isXMLFileExist below answers false even
    // though a file is on disk by then.
    EXPECT_EQ(settings->getIntegerForKey("jinbi", 3), 3);
    // A file that turns up later is not read in this run, only in the next.
    writeFile(folders.legacyPath(), legacyDocument("<jinbi>120</jinbi>"));
    EXPECT_FALSE(UserDefault::isXMLFileExist());
    EXPECT_EQ(settings->getIntegerForKey("jinbi", 3), 3);
    FreshFolders::restart();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("jinbi", 3), 120);
}

TEST(UserDefaultTest, LegacyEntryWithoutValueIsDroppedAndTheStoreAnswers)
{
    FreshFolders folders;
    KeyValueDefaults::standardDefaults()->setInteger("jinbi", 7);
    writeFile(folders.legacyPath(), legacyDocument("<jinbi/><tili>3</tili>"));
    // 7 shows that the empty element counts as no value: it neither becomes 0, nor replaces the
    // stored number, nor brings the default 1.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("jinbi", 1), 7);
    EXPECT_EQ(readFile(folders.legacyPath()).find("jinbi"), std::string::npos);
}

TEST(UserDefaultTest, BrokenLegacyFileIsMovedAsideOnceAndNeverReparsed)
{
    const std::string broken[] = {"", "not xml at all <", "<?xml version=\"1.0\"?>\n<!-- no root -->\n"};
    for (const std::string& bytes : broken) {
        SCOPED_TRACE(bytes);
        FreshFolders folders;
        KeyValueDefaults::standardDefaults()->setInteger("jinbi", 9);
        writeFile(folders.legacyPath(), bytes);
        LogCapture log;
        UserDefault* settings = UserDefault::getInstance();
        EXPECT_EQ(settings->getIntegerForKey("jinbi"), 9);
        EXPECT_FALSE(fileExists(folders.legacyPath()));
        EXPECT_EQ(readFile(folders.legacyPath() + ".broken"), bytes);
        // One line for the move; the later read and set must add none, which shows that the file
        // is not tried again.
        EXPECT_EQ(LogCapture::lines().size(), 1u);
        EXPECT_TRUE(log.contains(folders.legacyPath()));
        EXPECT_EQ(settings->getIntegerForKey("jinbi"), 9);
        settings->setIntegerForKey("jinbi", 10);
        EXPECT_EQ(LogCapture::lines().size(), 1u);
    }
}

TEST(UserDefaultTest, SavedLegacyFileIsWhole)
{
    FreshFolders folders;
    std::string entries;
    for (int i = 0; i < 200; ++i) {
        entries += "<key" + std::to_string(i) + ">" + std::to_string(i) + "</key" + std::to_string(i) + ">";
    }
    writeFile(folders.legacyPath(), legacyDocument(entries));
    UserDefault* settings = UserDefault::getInstance();
    // Moves every second key, so the file shrinks entry by entry; after the restart the even keys
    // come from the store and the odd ones from the file.
    for (int i = 0; i < 200; i += 2) {
        ASSERT_EQ(settings->getIntegerForKey("key" + std::to_string(i)), i);
    }
    EXPECT_FALSE(fileExists(folders.legacyPath() + ".tmp"));
    FreshFolders::restart();
    settings = UserDefault::getInstance();
    for (int i = 0; i < 200; ++i) {
        // Default -1 tells a lost key0 from its real value 0.
        ASSERT_EQ(settings->getIntegerForKey("key" + std::to_string(i), -1), i);
    }
}

// Inside a batch the old file keeps the entries set or read over: they go once the
// outermost batch is stored, and reads in the batch give its values, not the old ones.
// A batch that is dropped leaves them, and their old values stand.
TEST(UserDefaultTest, ABatchTakesOldEntriesOutOnlyOnceItIsStored)
{
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "the batch is dropped" : "the batch is stored");
        FreshFolders folders;
        writeFile(folders.legacyPath(), legacyDocument("<jinbi>120</jinbi><tili>5</tili><music>true</music>"));
        UserDefault* settings = UserDefault::getInstance();
        // With a store kept in memory the old entries would stay in both runs. The store must also
        // be open by now, since the trigger below needs its table.
        ASSERT_TRUE(KeyValueDefaults::standardDefaults()->isPersistent());
        {
            // The store refuses one key, as a full disk would refuse a write.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(folders.databasePath().c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db,
                          "CREATE TRIGGER refuse BEFORE INSERT ON defaults WHEN NEW.key = 'refused'"
                          " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
            // The trigger is part of the database file, so it also acts on the store's own
            // connection after this one closes.
            sqlite3_close(db);
        }
        UserDefault::Batch batch;
        settings->setIntegerForKey("jinbi", 130);
        EXPECT_EQ(settings->getIntegerForKey("tili"), 5);
        EXPECT_EQ(settings->getIntegerForKey("jinbi"), 130) << "the batch's value, not the old one";
        {
            UserDefault::Batch inner;
            settings->setIntegerForKey("jinbi", 140);
            // An inner end succeeds without touching the old file: the text read next still holds
            // 120.
            EXPECT_TRUE(inner.end());
        }
        const std::string during = readFile(folders.legacyPath());
        EXPECT_NE(during.find("<jinbi>120</jinbi>"), std::string::npos);
        EXPECT_NE(during.find("<tili>5</tili>"), std::string::npos);
        if (dropped) {
            // This one refused write makes the whole batch fail, so 130, 140 and the move of tili
            // are all lost.
            settings->setIntegerForKey("refused", 1);
        }
        EXPECT_EQ(batch.end(), !dropped);
        EXPECT_EQ(batch.end(), !dropped) << "asked again";
        const std::string after = readFile(folders.legacyPath());
        EXPECT_EQ(after.find("jinbi") == std::string::npos, !dropped);
        EXPECT_EQ(after.find("tili") == std::string::npos, !dropped);
        EXPECT_NE(after.find("music"), std::string::npos) << "never touched";
        // Stored, the inner batch's 140 is the last value set. Dropped, the entry still in the
        // file gives 120.
        EXPECT_EQ(settings->getIntegerForKey("jinbi"), dropped ? 120 : 140);
        EXPECT_EQ(settings->getIntegerForKey("tili"), 5);
    }
}

} // namespace
