#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "hostkit/KeyValueDefaults.h"
#include "hostkit/SettingsPages.h"
#include "tests/support/RecordShapedFile.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using hostkit::SettingsPages;
using Standing = SettingsPages::Standing;

std::string shown(const SettingsPages::Row& row)
{
    return std::to_string(row.kind) + ":" + (row.isText ? row.text : std::to_string(row.number));
}

// Each row as "kind:value", by key; only those found where they stand (or better).
std::map<std::string, std::string> byKey(const SettingsPages::Rows& rows, Standing worst = Standing::Stale)
{
    std::map<std::string, std::string> found;
    for (const auto& row : rows) {
        if (row.second.standing <= worst) {
            found[row.first] = shown(row.second);
        }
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
    EXPECT_EQ(byKey(SettingsPages::rows(file), Standing::Live), expected) << "each from the table's own cells";
}

// Pages given back by deleted rows hold their old records until reused: they are old
// values, found as such, and never stand over a value of the table's own pages.
TEST(SettingsPagesTest, RecordsOnFreePagesAreOldValuesThatNeverWinOverLiveOnes)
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
    ASSERT_TRUE(exec(db, "INSERT INTO defaults VALUES ('gone5', 2, 'back')"));
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA freelist_count", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int(count, 0), 1) << "the deleted rows' pages are free";
    sqlite3_finalize(count);
    sqlite3_close(db);
    const std::string file = settingstest::readFile(path);
    ASSERT_NE(file.find(std::string(900, 'g')), std::string::npos) << "their old records are still in the file";
    const SettingsPages::Rows rows = SettingsPages::rows(file);
    EXPECT_EQ(byKey(rows, Standing::Outside),
        (std::map<std::string, std::string>{{"gone5", "2:back"}, {"kept", "1:7"}}));
    ASSERT_EQ(rows.count("gone0"), 1u) << "an old value found on a free page";
    EXPECT_EQ(rows.at("gone0").standing, Standing::Stale);
    EXPECT_EQ(shown(rows.at("gone0")), "2:" + std::string(900, 'g'));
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
            for (const auto& row : SettingsPages::rows(file)) {
                ASSERT_LE(row.first.size() + row.second.text.size(), file.size());
            }
        }
    }
    EXPECT_TRUE(SettingsPages::rows("").empty());
    EXPECT_TRUE(SettingsPages::rows(std::string(4096, 'x')).empty());
    EXPECT_TRUE(SettingsPages::rows(sound.substr(0, 100)).empty());
}

// The page of the settings table's root in a sound store file.
uint32_t tableRoot(const std::string& path)
{
    sqlite3* db = nullptr;
    uint32_t root = 0;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'defaults'", -1, &statement, nullptr)
            == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        root = static_cast<uint32_t>(sqlite3_column_int(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return root;
}

// Bytes that are no page type, no sane count or pointer.
void overwrite(std::string& bytes, size_t at, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        bytes[at + i] = static_cast<char>((i * 37 + 11) & 0xff);
    }
}

struct StoreFile {
    std::string bytes;
    std::map<std::string, std::string> values; // "kind:value" by key
    size_t root = 0;                           // where the table's root page starts
};

// A returning player's store, with extra keys enough for its table to be a tree of
// several pages under an interior root.
StoreFile playerStore(const testfiles::TempDir& dir, const std::string& name, int extra)
{
    StoreFile store;
    const std::string path = dir.file(name);
    {
        hostkit::KeyValueDefaults defaults(path);
        store.values = settingstest::storeReturningPlayer(defaults);
        for (int i = 0; i < extra; ++i) {
            const std::string key = "extra_" + std::to_string(i * 7919 % extra);
            defaults.setString(key, "the value of " + key);
            store.values[key] = "2:the value of " + key;
        }
    }
    store.bytes = settingstest::readFile(path);
    store.root = (tableRoot(path) - 1) * 4096;
    return store;
}

// The damage a returning player's store took in the field, each around records whose
// bytes stay whole: every one of them comes back, none as an old value, and nothing
// else. The reading stays in proportion to the file: each page is searched once per
// page size tried and joins one overflow chain at most.
TEST(SettingsPagesTest, EveryIntactRecordComesBackWhateverTheDamageAroundIt)
{
    testfiles::TempDir dir;
    const StoreFile player = playerStore(dir, "player.sqlite", 0);
    const StoreFile tree = playerStore(dir, "tree.sqlite", 400);
    ASSERT_EQ(player.bytes.size(), 2u * 4096u) << "the schema's page and the table's";
    ASSERT_GT(tree.bytes.size(), 4u * 4096u) << "a root over leaves";
    ASSERT_EQ(static_cast<uint8_t>(tree.bytes[tree.root]), 0x02) << "an interior root";
    using Damage = std::function<void(std::string&)>;
    struct Case {
        const char* name;
        const StoreFile& store;
        Damage damage;
    };
    const Case cases[] = {
        {"8 bytes at the start of the table's page (its type byte)", player,
            [&](std::string& bytes) { overwrite(bytes, player.root, 8); }},
        {"40 bytes over the cell pointers", player, [&](std::string& bytes) { overwrite(bytes, player.root + 8, 40); }},
        {"the first 100 bytes (the header)", player, [](std::string& bytes) { overwrite(bytes, 0, 100); }},
        {"the header and the table page's type byte", player,
            [&](std::string& bytes) {
                overwrite(bytes, 0, 100);
                overwrite(bytes, player.root, 8);
            }},
        {"another legal page size in the header", player,
            [](std::string& bytes) {
                bytes[16] = 0x04;
                bytes[17] = 0x00;
            }},
        {"the type byte of the root over the leaves", tree,
            [&](std::string& bytes) { overwrite(bytes, tree.root, 8); }},
        {"40 bytes over the root's cell pointers", tree,
            [&](std::string& bytes) { overwrite(bytes, tree.root + 12, 40); }},
        {"the header and the root's type byte", tree,
            [&](std::string& bytes) {
                overwrite(bytes, 0, 100);
                overwrite(bytes, tree.root, 8);
            }},
        {"64 KiB of pages naming one record over a self-linked overflow page", player,
            [](std::string& bytes) { bytes = settingstest::selfLinkedStore(bytes, 64 * 1024); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = c.store.bytes;
        c.damage(file);
        ASSERT_NE(file, c.store.bytes);
        SettingsPages::Work work;
        const SettingsPages::Rows rows = SettingsPages::rows(file, &work);
        EXPECT_EQ(byKey(rows, Standing::Outside), c.store.values);
        EXPECT_EQ(byKey(rows), c.store.values) << "no old or made-up value besides";
        EXPECT_EQ(work.pageSize, 4096u);
        EXPECT_LE(work.pagesSearched, file.size() / 4096);
        EXPECT_LE(work.offsetsTried, file.size());
        EXPECT_LE(work.overflowPagesRead, file.size() / 4096);
        EXPECT_LE(work.bytesCopied, 2 * file.size());
    }
}

// The self-linked store costs a reading as any file of its size: one page size, every
// page searched once, each offset of a page decoded once however many of its thousands
// of cell pointers name it, and its one overflow page read once, for the first record
// that names it, whatever the pointers to that record.
TEST(SettingsPagesTest, ASelfLinkedOverflowPageIsReadOnce)
{
    testfiles::TempDir dir;
    const StoreFile player = playerStore(dir, "player.sqlite", 0);
    for (const size_t size : {32u * 1024u, 64u * 1024u, 128u * 1024u}) {
        SCOPED_TRACE(size);
        const std::string file = settingstest::selfLinkedStore(player.bytes, size);
        ASSERT_EQ(file.size(), size);
        SettingsPages::Work work;
        const SettingsPages::Rows rows = SettingsPages::rows(file, &work);
        EXPECT_EQ(byKey(rows), player.values);
        EXPECT_EQ(work.pageSize, 4096u);
        EXPECT_LE(work.pagesSearched, size / 4096);
        // The leaves' pointer arrays fill most of them, each pointer naming one offset:
        // the offsets decoded are those past the arrays, and that one.
        EXPECT_LE(work.offsetsTried, work.pagesSearched * 2048) << "an offset named again is not decoded again";
        EXPECT_EQ(work.overflowPagesRead, 1u);
        EXPECT_LE(work.bytesCopied, 2u * 4096u) << "one record's parts gathered, once";
        EXPECT_GE(work.chainsDropped, 1u) << "the record over the self-linked page is never whole";
    }
}

} // namespace

namespace {

// Where the record of key starts its local part in the file (its key's first byte).
size_t keyAt(const std::string& bytes, const std::string& key, const std::string& valueStart)
{
    return bytes.find(key + '\x02' + valueStart);
}

uint32_t bigEndianAt(const std::string& bytes, size_t at)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24)
        | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16)
        | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) | static_cast<uint8_t>(bytes[at + 3]);
}

} // namespace

// Two long texts whose records run over overflow pages. A chain that ends early, or that
// shares a page with another record's, is never pieced together: the records are
// dropped (and their keys named), the short records stay.
TEST(SettingsPagesTest, ARecordWhoseOverflowChainEndsEarlyOrIsSharedIsDropped)
{
    testfiles::TempDir dir;
    const std::string path = dir.file("long.sqlite");
    std::map<std::string, std::string> values;
    {
        hostkit::KeyValueDefaults store(path);
        values = settingstest::storeReturningPlayer(store);
        ASSERT_TRUE(store.setString("longa", std::string(6000, 'a')));
        ASSERT_TRUE(store.setString("longb", std::string(6000, 'b')));
    }
    const std::string sound = settingstest::readFile(path);
    // Each record's local part is 489 bytes of its payload (of 4096-byte pages), after a
    // two-byte payload size and five bytes of record header; its first overflow page
    // follows.
    const size_t a = keyAt(sound, "longa", "aaaa");
    const size_t b = keyAt(sound, "longb", "bbbb");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    const size_t aLink = a - 5 + 489;
    const size_t bLink = b - 5 + 489;
    const uint32_t aFirst = bigEndianAt(sound, aLink);
    ASSERT_GT(aFirst, 2u);
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        std::set<std::string> dropped;
    };
    const Case cases[] = {
        {"the second chain crosses into the first", [&](std::string& bytes) {
             settingstest::putBigEndian(bytes, bLink, aFirst, 4);
         }, {"longa", "longb"}},
        {"the first chain ends after its first page", [&](std::string& bytes) {
             settingstest::putBigEndian(bytes, (aFirst - 1) * 4096, 0, 4);
         }, {"longa"}},
        {"the first chain runs on past its payload", [&](std::string& bytes) {
             const uint32_t second = bigEndianAt(bytes, (aFirst - 1) * 4096);
             settingstest::putBigEndian(bytes, (second - 1) * 4096, 1 + second, 4);
         }, {"longa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = sound;
        c.damage(file);
        SettingsPages::Work work;
        std::set<std::string> dropped;
        const SettingsPages::Rows rows = SettingsPages::rows(file, &work, &dropped);
        std::map<std::string, std::string> expected = values;
        if (c.dropped.count("longb") == 0) {
            expected["longb"] = "2:" + std::string(6000, 'b');
        }
        EXPECT_EQ(byKey(rows), expected);
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(work.chainsDropped, c.dropped.size());
    }
}

// A file that is no database but packed with record-shaped cells: the search stops at
// the record cap, long before the file's end.
TEST(SettingsPagesTest, TheSearchStopsAtTheRecordCap)
{
    const std::string file = settingstest::recordShapedFile(1u << 20);
    SettingsPages::Work work;
    const SettingsPages::Rows rows = SettingsPages::rows(file, &work);
    EXPECT_TRUE(work.capped);
    EXPECT_EQ(work.records, SettingsPages::kMostRecords);
    EXPECT_EQ(rows.size(), SettingsPages::kMostRecords);
    EXPECT_EQ(rows.count("r0000400"), 1u);
    EXPECT_LT(work.pagesSearched, work.pages / 4);
}

// The table's page with its type byte alone damaged still has its cell pointers: its
// records stay named by the tree, and an older record of a key lying in the page's
// unused space stays an old value, never a rival the last good copy might choose.
TEST(SettingsPagesTest, ATablePageWithADamagedTypeByteKeepsItsCellPointers)
{
    testfiles::TempDir dir;
    const StoreFile player = playerStore(dir, "player.sqlite", 0);
    ASSERT_EQ(player.root, 4096u);
    std::string file = player.bytes;
    // An older copy of the coins' record (a value of 7) in the gap before the cells.
    const size_t key = file.find(std::string("jinbi") + '\x01', 4096);
    ASSERT_NE(key, std::string::npos);
    std::string older = file.substr(key - 5, 14);
    older.replace(11, 3, std::string("\x00\x00\x07", 3));
    const size_t cells = (static_cast<uint8_t>(file[4096 + 3]) << 8) | static_cast<uint8_t>(file[4096 + 4]);
    const size_t gap = 4096 + 8 + 2 * cells + 16;
    file.replace(gap, older.size(), older);
    file[4096] = 0x55;
    const SettingsPages::Rows rows = SettingsPages::rows(file);
    EXPECT_EQ(byKey(rows), player.values);
    ASSERT_EQ(rows.count("jinbi"), 1u);
    EXPECT_EQ(rows.at("jinbi").standing, Standing::Live);
    EXPECT_TRUE(rows.at("jinbi").rivals.empty());
}
