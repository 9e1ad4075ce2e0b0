/*
 * Checks the parsing of data tables, the ways to read their cells, and the cache that loads them
 * by path. Tests of parsing use Parsed, which works from a text in memory. Tests of log lines
 * write a file and load it through SXmlManage, since the messages name the file. The reads differ
 * in strictness: integer cells accept a leading number and fall back to a default, prices must be
 * whole numbers throughout, and list pieces report a refusal by their return value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "tests/unit/game/data/GameDataTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using gamedatatest::ScratchTables;

// A table parsed from text; empty when it is not a table.
struct Parsed {
    explicit Parsed(const std::string& text)
    {
        // A failed parse leaves a usable, empty table, so success has to be kept separately in ok.
        ok = table->parse(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    ~Parsed() { table->release(); }
    std::vector<std::string> keys() const
    {
        std::vector<std::string> all;
        // Walks the dictionary's own list of elements, because the tests check the order of the
        // rows and not just which keys exist.
        for (auto* e = table->getAllRecords()->elements; e != nullptr; e = e->next()) {
            all.push_back(e->getStrKey());
        }
        return all;
    }
    // Made by the member initializer, so the table exists before the constructor's body parses
    // into it.
    SXml* table = new SXml();
    bool ok = false;
};

TEST(SXmlTest, RowsFollowTheFirstRecordInFileOrderWhateverTheirName)
{
    const Parsed parsed(R"(<?xml version="1.0"?>
        <RECORDS>
          <HEAD id="0" name="before the first record"/>
          <RECORD id="3" name="c"/>
          <RECORD id="1" name="a &amp; &lt;b&gt; &#20013;"/>
          <ROW id="2" name="  kept  "/>
        </RECORDS>)");
    ASSERT_TRUE(parsed.ok);
    // HEAD stands before the first RECORD and is left out. ROW comes after it and counts as a row
    // despite its name.
    EXPECT_EQ(parsed.keys(), (std::vector<std::string>{"3", "1", "2"}));
    // The entities are decoded: &#20013; is U+4E2D, which is E4 B8 AD in UTF-8.
    EXPECT_STREQ(parsed.table->getCString(1, "name", ""), "a & <b> \xE4\xB8\xAD");
    EXPECT_STREQ(parsed.table->getCString("2", "name", ""), "  kept  ");
    // The key is also an ordinary column.
    EXPECT_EQ(parsed.table->getInt(3, "id", -1), 3);
}

TEST(SXmlTest, ALaterRowWithTheSameKeyReplacesTheEarlierAndStandsLast)
{
    const Parsed parsed(R"(<RECORDS><RECORD id="1" v="old"/><RECORD id="2" v="x"/><RECORD id="1" v="new"/></RECORDS>)");
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.keys(), (std::vector<std::string>{"2", "1"}));
    EXPECT_STREQ(parsed.table->getCString(1, "v", ""), "new");
    // Counts the cells of the one remaining row, id and v. Nothing of the earlier row is merged
    // into it.
    EXPECT_EQ(parsed.table->getRecord(1)->count(), 2u);
}

TEST(SXmlTest, DocumentsThatAreNotTablesFailButLeaveAnEmptyTable)
{
    // In order: no text at all, a row that is never closed, a root other than RECORDS, and text
    // without markup.
    const char* cases[] = {
        "",
        "<RECORDS><RECORD id=\"1\"></RECORDS>",
        "<TABLE><RECORD id=\"1\"/></TABLE>",
        "plain text",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const Parsed parsed(text);
        EXPECT_FALSE(parsed.ok);
        // Callers may go on reading after a failed parse: the record list is there but empty, and
        // lookups give their default.
        ASSERT_NE(parsed.table->getAllRecords(), nullptr);
        EXPECT_EQ(parsed.table->getAllRecords()->count(), 0u);
        EXPECT_EQ(parsed.table->getInt(1, "id", 42), 42);
    }
    // A root without rows is a valid table, unlike the cases above, and a lookup in it finds null.
    const Parsed empty("<RECORDS/>");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.table->getRecord("1"), nullptr);
}

TEST(SXmlTest, RowsWithoutCellsAreSkipped)
{
    const Parsed parsed(R"(<RECORDS><RECORD/><RECORD id="5" v="1"/></RECORDS>)");
    ASSERT_TRUE(parsed.ok);
    // A RECORD without attributes has no id to be stored under, and it does not stop the row after
    // it from being read.
    EXPECT_EQ(parsed.keys(), (std::vector<std::string>{"5"}));
}

TEST(SXmlTest, CellLookupsAndTheirDefaults)
{
    const Parsed parsed(R"(<RECORDS>
        <RECORD id="7" n="12ab" empty="" neg="-3" big="99999999999" text="hi"/>
        <RECORD id="007" n="1"/>
        <RECORD id="word" n=" 42"/>
        </RECORDS>)");
    ASSERT_TRUE(parsed.ok);
    const SXml& t = *parsed.table;
    struct Case {
        const char* row;
        const char* column;
        int expected;
    };
    // "12ab" gives its leading 12, and an empty cell is 0 and not the default. The default of -1
    // comes for -3 and 99999999999, which are out of range, and for words, a missing column or a
    // missing row.
    const Case cases[] = {
        {"7", "n", 12},
        {"7", "empty", 0},
        {"7", "neg", -1},
        {"7", "big", -1},
        {"7", "text", -1},
        {"7", "missing", -1},
        {"8", "n", -1},
        {"word", "n", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + "/" + c.column);
        EXPECT_EQ(t.getInt(c.row, c.column, -1), c.expected);
    }
    // An id finds its decimal text only: "007" answers only to its text.
    EXPECT_EQ(t.getInt(7, "n", -1), 12);
    EXPECT_EQ(t.getInt("007", "n", -1), 1);
    EXPECT_STREQ(t.getCString(7, "text", "d"), "hi");
    EXPECT_STREQ(t.getCString(7, "missing", "d"), "d");
    EXPECT_EQ(t.getString(7, "missing"), nullptr);
    EXPECT_EQ(t.getString(9, "n"), nullptr);
    // An empty cell is present and gives a string, whereas a missing cell or row gives null.
    ASSERT_NE(t.getString(7, "empty"), nullptr);
}

// Negative cells and cells past the range the game adds and multiplies safely are
// refused with the table, the row and the column named, never clamped in silence.
TEST(SXmlTest, IntegerCellsOutsideTheirRangeTakeTheDefaultAndAreLogged)
{
    ScratchTables tables;
    tables.dir().write("odd.xml", R"(<RECORDS>
        <RECORD id="1" price="10000000" over="10000001" huge="99999999999999999999" neg="-3" text="x"/>
        <RECORD id="2" price="7"/></RECORDS>)");
    // Loaded through the cache and not from a text, since the expected messages name odd.xml.
    SXml* table = SXmlManage::getInstance()->getXml(tables.dir().file("odd.xml"));
    ASSERT_NE(table, nullptr);
    testsupport::LogCapture log;
    // The limit itself is still allowed and logs nothing; 10000001 is the first value refused.
    EXPECT_EQ(table->getInt(1, "price", -1), SXml::kMaxCellInt);
    EXPECT_FALSE(log.contains("outside"));
    EXPECT_EQ(table->getInt(1, "over", -1), -1);
    EXPECT_TRUE(log.contains("odd.xml, row 1, column over: 10000001 is outside 0..10000000; -1 is used"));
    // Twenty digits do not fit an int. The value is refused and not wrapped, and the message shows
    // the cell as written.
    EXPECT_EQ(table->getInt(1, "huge", 5), 5);
    EXPECT_TRUE(log.contains("row 1, column huge: 99999999999999999999 is outside"));
    // Without a default from the caller, cellInt falls back to 0.
    EXPECT_EQ(SXml::cellInt(*table->getRecord(1), "neg"), 0);
    EXPECT_TRUE(log.contains("row 1, column neg: -3 is outside 0..10000000; 0 is used"));
    // A caller may allow its own range.
    EXPECT_EQ(SXml::cellInt(*table->getRecord(1), "neg", 0, -5, 5), -3);
    // 7 is above the allowed 5 and becomes the default 1; clamping would have given 5.
    EXPECT_EQ(SXml::cellInt(*table->getRecord(2), "price", 1, 1, 5), 1);
    EXPECT_TRUE(log.contains("row 2, column price: 7 is outside 1..5; 1 is used"));
}

// A cell that holds words where a number belongs is no 0: a price written as text
// would make its item free. It takes the caller's default, logged; an empty cell is 0.
TEST(SXmlTest, TextInANumberCellTakesTheDefaultAndIsLogged)
{
    ScratchTables tables;
    tables.dir().write("words.xml", R"(<RECORDS>
        <RECORD id="1" price="free" spaced=" 8 " blank="  " empty="" lead="12ab" sign="-"/></RECORDS>)");
    SXml* table = SXmlManage::getInstance()->getXml(tables.dir().file("words.xml"));
    ASSERT_NE(table, nullptr);
    testsupport::LogCapture log;
    struct Case {
        const char* column;
        int expected;
    };
    // Only a cell with no number at its start counts as text: "12ab" still reads as 12, while a
    // lone "-" has no digit and is refused.
    for (const Case& c : {Case{"price", -1}, Case{"sign", -1}, Case{"spaced", 8}, Case{"blank", 0}, Case{"empty", 0},
             Case{"lead", 12}}) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(SXml::cellInt(*table->getRecord(1), c.column, -1), c.expected);
    }
    EXPECT_TRUE(log.contains("words.xml, row 1, column price: \"free\" is not a number; -1 is used"));
    EXPECT_TRUE(log.contains("words.xml, row 1, column sign: \"-\" is not a number; -1 is used"));
    // Blank and empty cells are read as 0 without a log line.
    EXPECT_FALSE(log.contains("column blank"));
    EXPECT_FALSE(log.contains("column empty"));
}

// A price cell must hold a whole number and nothing else: an empty, blank, worded or
// negative price is no free item but one that is not sold, logged with its place and text.
TEST(SXmlTest, APriceIsAWholeNumberOrTheRowIsNotSold)
{
    ScratchTables tables;
    tables.dir().write("prices.xml", R"(<RECORDS>
        <RECORD id="1" empty="" blank="  " words="free" negative="-2" zero="0" lead="12ab" fraction="2.5"
            huge="99999999999" over="10000001" plain="3" spaced=" 7 " top="10000000"/></RECORDS>)");
    SXml* table = SXmlManage::getInstance()->getXml(tables.dir().file("prices.xml"));
    ASSERT_NE(table, nullptr);
    struct Case {
        const char* column;
        // The lowest price accepted: 1 refuses a free item, 0 allows one.
        int lowest;
        int price;
        const char* logged; // the whole log line's tail after the cell's place; "" for none
    };
    // The end of the message for a lowest price of 1, the bound in all but one of the cases that
    // log something.
    const std::string range = " is no price (a whole number from 1 to 10000000); it is not sold";
    // A null "logged" marks the one refusal with a lowest price of 0, whose message names the
    // range from 0. "12ab" is refused here although cellInt would read it as 12.
    const Case cases[] = {
        {"empty", 1, SXml::kNoPrice, "\"\""},
        {"blank", 1, SXml::kNoPrice, "\"  \""},
        {"words", 1, SXml::kNoPrice, "\"free\""},
        {"negative", 1, SXml::kNoPrice, "\"-2\""},
        {"negative", 0, SXml::kNoPrice, nullptr},
        {"zero", 1, SXml::kNoPrice, "\"0\""},
        {"zero", 0, 0, ""},
        {"lead", 1, SXml::kNoPrice, "\"12ab\""},
        {"fraction", 1, SXml::kNoPrice, "\"2.5\""},
        {"huge", 1, SXml::kNoPrice, "\"99999999999\""},
        {"over", 1, SXml::kNoPrice, "\"10000001\""},
        {"missing", 1, SXml::kNoPrice, "the missing cell"},
        {"plain", 1, 3, ""},
        {"spaced", 1, 7, ""},
        {"top", 1, SXml::kMaxCellInt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " from " + std::to_string(c.lowest));
        // A new capture for each case, because negative and zero come twice and a line from the
        // first round could settle the second.
        testsupport::LogCapture log;
        EXPECT_EQ(SXml::cellPrice(*table->getRecord(1), c.column, c.lowest), c.price);
        // The lookup by row id has to agree with the direct read of the row's cell.
        EXPECT_EQ(table->getPrice(1, c.column, c.lowest), c.price);
        const std::string place =
            "data table " + tables.dir().file("prices.xml") + ", row 1, column " + c.column + ": ";
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.contains(place + "\"-2\" is no price (a whole number from 0 to 10000000); it is not sold"));
        } else if (*c.logged != '\0') {
            EXPECT_TRUE(log.contains(place + c.logged + range));
        } else {
            EXPECT_FALSE(log.contains(place));
        }
    }
    testsupport::LogCapture log;
    // A row that does not exist is not sold either, and its message names the row and the column
    // asked for.
    EXPECT_EQ(table->getPrice(2, "plain"), SXml::kNoPrice);
    EXPECT_TRUE(log.contains(
        "data table " + tables.dir().file("prices.xml") + ": no row 2 to price (column plain); it is not sold"));
    // An item that is not sold shows no text, which keeps it apart from a price of 0, shown as
    // "0".
    EXPECT_EQ(SXml::priceText(SXml::kNoPrice), "");
    EXPECT_EQ(SXml::priceText(0), "0");
    EXPECT_EQ(SXml::priceText(12), "12");
}

// One piece of a list cell: a number within the caller's range, or refused.
TEST(SXmlTest, ListPiecesAreCheckedAsCellsAre)
{
    struct Case {
        const char* text;
        bool read;
        int value;
    };
    // The top of the range is included and a leading space is accepted. An empty piece is refused,
    // whereas an empty cell reads as 0.
    const Case cases[] = {
        {"101", true, 101},
        {" 7", true, 7},
        {"10000000", true, 10000000},
        {"10000001", false, 0},
        {"2147483647", false, 0},
        {"99999999999999999999", false, 0},
        {"-1", false, 0},
        {"x", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 0;
        // The return value is what tells a refused piece from a real 0, as value is 0 after a
        // refusal too.
        EXPECT_EQ(SXml::pieceInt(c.text, 0, SXml::kMaxCellInt, value), c.read);
        EXPECT_EQ(value, c.value);
    }
}

TEST(SXmlManageTest, CachesByPathAndRetriesAFailedPath)
{
    ScratchTables tables;
    SXmlManage* cache = SXmlManage::getInstance();
    const std::string absolute = tables.dir().file("late.xml");
    // The file does not exist yet. This failure must not be remembered, or the load after the file
    // is written would fail as well.
    EXPECT_EQ(cache->getXml(absolute), nullptr);
    // When the table itself cannot be loaded, getString answers with the text "0". In a loaded
    // table a missing cell gives null, as checked further down.
    EXPECT_STREQ(cache->getString(absolute, "1", "name")->getCString(), "0");
    tables.dir().write("late.xml", R"(<RECORDS><RECORD id="1" name="here"/></RECORDS>)");
    SXml* loaded = cache->getXml(absolute);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(cache->getString(absolute, "1", "name")->getCString(), "here");
    EXPECT_EQ(cache->getString(absolute, "1", "other"), nullptr);
    // Once loaded the table is read from memory: a changed file changes nothing.
    tables.dir().write("late.xml", "broken");
    EXPECT_EQ(cache->getXml(absolute), loaded);
}

TEST(SXmlManageTest, ABrokenTableIsNeverCached)
{
    ScratchTables tables;
    // The RECORD tag lacks its closing bracket, so the file exists but does not parse.
    tables.dir().write("xml/broken.xml", "<RECORDS><RECORD id=\"1\"</RECORDS>");
    // The second round would get a table back if the first had left the broken one in the cache.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(SXmlManage::getInstance()->getXml("xml/broken.xml"), nullptr);
        EXPECT_STREQ(SXmlManage::getInstance()->getString("xml/broken.xml", "1", "x")->getCString(), "0");
    }
}

TEST(SXmlManageTest, ShopTablesComeFromTheCache)
{
    ScratchTables tables;
    loadShopTables();
    SXmlManage* cache = SXmlManage::getInstance();
    // The shop globals hold the same pointers as the cache and no copies of their own.
    EXPECT_EQ(sdPropTable, cache->getXml("xml/sdProp.xml"));
    EXPECT_EQ(sdFoodmaterialTable, cache->getXml("xml/sdFoodmaterial.xml"));
    EXPECT_EQ(sdDecorationTable, cache->getXml("xml/sdDecoration.xml"));
    EXPECT_EQ(shopTable, cache->getXml("xml/shop.xml"));
    // The comparisons above would also hold if both sides were null, so one table is checked to be
    // loaded and to have rows.
    ASSERT_NE(sdPropTable, nullptr);
    EXPECT_GT(sdPropTable->getAllRecords()->count(), 0u);
    // Destroying the cache also resets the shop pointer, so no global is left pointing at a table
    // of the old cache.
    SXmlManage::destroyInstance();
    EXPECT_EQ(sdPropTable, nullptr);
}

} // namespace
