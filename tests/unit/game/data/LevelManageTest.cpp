/*
 * Checks how rows of a scratch "guanka" table become LevelData and how levels, chapters and
 * following ids are looked up. Each test writes its table first and only then asks the LevelManage
 * singleton, and a log capture is opened before the first read whose messages it has to hold. Bad
 * cells are expected to be replaced and logged, and a level that has no row to come back as a
 * record with id 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/LevelManage.h"
#include "tests/support/CommaDecimalLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/unit/game/data/GameDataTestSupport.h"

namespace {

using gamedatatest::ScratchTables;

// Builds one row. The cells are pasted in as attribute text, so they must already be valid XML; an
// empty string gives a row with nothing but its id.
std::string level(int id, const std::string& cells)
{
    return "<RECORD guanka_id=\"" + std::to_string(id) + "\" " + cells + "/>";
}

// Reduces levels to their ids, so that one comparison covers which levels came, how many and in
// what order.
std::vector<int> ids(const std::vector<LevelData>& levels)
{
    std::vector<int> all;
    for (const LevelData& l : levels) {
        all.push_back(l.guanka_id);
    }
    return all;
}

TEST(LevelManageTest, ReadsEveryColumnOfALevel)
{
    ScratchTables tables;
    tables.write("guanka", level(1, R"(shijian="90" tiaojian_jinbi="500" tiaojianhaoping="20" tiaojian_chaping="0"
        pingjia1="100" pingjia2="200" pingjia3="300" huoguoleixing="101;103;" yiboguai="2;5" gukesudu="3;5"
        NPCleixing="1;2;4" fuhuojinbi="5" kaiqileixing="103" daweiwang="10" guankaleixing="2")"));
    const LevelData& l = LevelManage::getInstance()->getLevelData(1);
    EXPECT_EQ(l.shijian, 90);
    // Both the 500 of tiaojian_jinbi and the 20 of tiaojianhaoping are positive. The later column
    // wins, which gives kind 2 with target 20; the 0 in tiaojian_chaping sets no goal.
    EXPECT_EQ(l.goalKind, 2);
    EXPECT_EQ(l.goalTarget, 20);
    // The cell's text is kept as written beside the parsed list, and its closing semicolon adds no
    // third dish.
    EXPECT_EQ(l.huoguoleixing, "101;103;");
    EXPECT_EQ(l.huoguoList, (std::vector<int>{101, 103}));
    EXPECT_EQ(l.gukesuduList, (std::vector<float>{3.0f, 5.0f}));
    EXPECT_EQ(l.npcList, (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(l.hasYiboguai);
    EXPECT_EQ(l.yiboguai1, 2);
    EXPECT_EQ(l.yiboguai2, 5);
    EXPECT_EQ((std::vector<int>{l.pingjia1, l.pingjia2, l.pingjia3}), (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(l.fuhuojinbi, 5);
    EXPECT_EQ(l.kaiqileixing, 103);
    EXPECT_EQ(l.daweiwang, 10);
    EXPECT_EQ(l.guankaleixing, 2);
}

// A hostile row never reaches the level: every value the play relies on is checked,
// logged with the table, the row and the column, and replaced by a safe one.
TEST(LevelManageTest, ValuesOutsideWhatThePlayNeedsAreLoggedAndReplaced)
{
    ScratchTables tables;
    tables.write("guanka",
        level(1, R"(shijian="-5" pingjia1="300" pingjia2="30000000" pingjia3="200" gukesudu="0;5" daweiwang="250")")
            + level(2, R"(shijian="0" pingjia1="1" pingjia2="2" pingjia3="99999999999" gukesudu="3;nan" daweiwang="-1")")
            + level(3, R"(shijian="100000" gukesudu="2;1e9" pingjia1="5" pingjia2="6" pingjia3="7")"));
    // Opened before the first getLevelData, so that the lines logged while the rows are read are
    // caught.
    testsupport::LogCapture log;
    LevelManage* levels = LevelManage::getInstance();
    const LevelData& first = levels->getLevelData(1);
    EXPECT_EQ(first.shijian, 90);
    EXPECT_TRUE(log.contains("guanka.xml, row 1, column shijian: -5 is outside 0..10000000; 90 is used"));
    // 30000000 is above the cell limit and becomes 0, which leaves 300, 0, 200. As these do not
    // rise they are put in order: 0, 200, 300.
    EXPECT_EQ((std::vector<int>{first.pingjia1, first.pingjia2, first.pingjia3}), (std::vector<int>{0, 200, 300}));
    EXPECT_TRUE(log.contains("row 1, column pingjia2: 30000000 is outside"));
    EXPECT_TRUE(log.contains("row 1, column pingjia1 to pingjia3: the thresholds 300, 0, 200 do not rise"));
    // One bad interval costs the whole pair: the 5 in "0;5" is not kept, and both ends become 7
    // and 11. The same holds for "3;nan" and "2;1e9" in the other rows.
    EXPECT_EQ(first.gukesuduList, (std::vector<float>{7.0f, 11.0f}));
    EXPECT_TRUE(log.contains("row 1, column gukesudu: \"0;5\" holds an interval outside"));
    EXPECT_EQ(first.daweiwang, 0);
    EXPECT_TRUE(log.contains("row 1, column daweiwang: 250 is outside 0..100; 0 is used"));

    const LevelData& second = levels->getLevelData(2);
    EXPECT_EQ(second.shijian, 90);
    // 0 passes the general cell range that stopped the -5 of row 1, but not the narrower 1..3600
    // for a level's time, so the message names that range.
    EXPECT_TRUE(log.contains("row 2, column shijian: 0 is outside 1..3600; 90 is used"));
    // 99999999999 is refused and read as 0, and 1, 2, 0 is then sorted into 0, 1, 2.
    EXPECT_EQ((std::vector<int>{second.pingjia1, second.pingjia2, second.pingjia3}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(second.gukesuduList, (std::vector<float>{7.0f, 11.0f}));
    EXPECT_EQ(second.daweiwang, 0);

    const LevelData& third = levels->getLevelData(3);
    EXPECT_EQ(third.shijian, 90);
    EXPECT_TRUE(log.contains("row 3, column shijian: 100000 is outside 1..3600; 90 is used"));
    EXPECT_EQ(third.gukesuduList, (std::vector<float>{7.0f, 11.0f}));
    // The replaced time and interval leave the sound thresholds of the same row alone.
    EXPECT_EQ((std::vector<int>{third.pingjia1, third.pingjia2, third.pingjia3}), (std::vector<int>{5, 6, 7}));
}

TEST(LevelManageTest, TheGoalIsTheLastPositiveGoalColumnAndIsNeverInherited)
{
    ScratchTables tables;
    // The kinds are 1 for tiaojian_jinbi, 2 for tiaojianhaoping and 3 for tiaojian_chaping. Row 3
    // has only 0 and -1 and stands after a row with a goal, so a goal left over from row 2 would
    // show as something other than 0, 0.
    tables.write("guanka",
        level(1, R"(tiaojian_jinbi="500" tiaojianhaoping="20")")
            + level(2, R"(tiaojian_jinbi="300" tiaojian_chaping="2")")
            + level(3, R"(tiaojian_jinbi="0" tiaojianhaoping="-1" yiboguai="")") + level(4, R"(tiaojian_jinbi="250")"));
    struct Case {
        int id;
        int kind;
        int target;
    };
    for (const Case& c : {Case{1, 2, 20}, Case{2, 3, 2}, Case{3, 0, 0}, Case{4, 1, 250}}) {
        SCOPED_TRACE(c.id);
        const LevelData& l = LevelManage::getInstance()->getLevelData(c.id);
        EXPECT_EQ(l.goalKind, c.kind);
        EXPECT_EQ(l.goalTarget, c.target);
    }
    // An empty yiboguai cell counts the same as having none.
    EXPECT_FALSE(LevelManage::getInstance()->getLevelData(3).hasYiboguai);
}

TEST(LevelManageTest, ListsReadTheSameUnderACommaDecimalLocale)
{
    std::vector<float> range;
    std::vector<float> fractions;
    {
        // The locale lasts for this block only. Both texts are split inside it, and the results
        // are compared after it has ended.
        const testsupport::CommaDecimalLocale locale;
        if (!locale.active()) {
            GTEST_SKIP() << "localedef cannot build a comma-decimal locale here";
        }
        range = LevelManage::splitFloats("3;5");
        fractions = LevelManage::splitFloats("2.5; 4.25;;+1e1;x");
    }
    EXPECT_EQ(range, (std::vector<float>{3.0f, 5.0f}));
    // The space before 4.25 is ignored, the empty piece between the two semicolons is dropped,
    // "+1e1" reads as 10, and "x" stays in the list as 0.
    EXPECT_EQ(fractions, (std::vector<float>{2.5f, 4.25f, 10.0f, 0.0f}));
}

TEST(LevelManageTest, ChaptersHoldTenIdsAndTheNextIdFollowsTheTable)
{
    ScratchTables tables;
    std::string rows;
    for (int id = 1; id <= 21; ++id) {
        rows += level(id, "");
    }
    // Leaves gaps after 21 and 59, so that a following row can be told from a following number.
    rows += level(59, "") + level(61, "");
    tables.write("guanka", rows);
    LevelManage* levels = LevelManage::getInstance();
    // Starts with a leftover entry, which shows that the call replaces the list and does not
    // append to it.
    std::vector<LevelData> chapter = {LevelData()};
    levels->getZhangjieGuanka(0, chapter);
    // Chapter n holds the ids from 10n to 10n + 9. Chapter 0 has just nine, since ids start at 1,
    // and chapter 4 (40 to 49) has no row here.
    EXPECT_EQ(ids(chapter), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    levels->getZhangjieGuanka(1, chapter);
    EXPECT_EQ(ids(chapter), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    levels->getZhangjieGuanka(4, chapter);
    EXPECT_TRUE(chapter.empty());
    EXPECT_EQ(levels->getNextGuankaId(1), 2);
    // The next id is normally that of the next row, 59 after 21. For 59 the answer is 60, which
    // has no row here. The last row and an id without a row both give 0.
    EXPECT_EQ(levels->getNextGuankaId(21), 59);
    EXPECT_EQ(levels->getNextGuankaId(59), 60);
    EXPECT_EQ(levels->getNextGuankaId(61), 0);
    EXPECT_EQ(levels->getNextGuankaId(40), 0);
}

TEST(LevelManageTest, LevelsOutsideTheTableAreAnEmptyRecordAndLogged)
{
    ScratchTables tables;
    tables.write("guanka", level(1, R"(shijian="90")") + level(2, R"(shijian="95")"));
    settingstest::LogCapture log;
    LevelManage* levels = LevelManage::getInstance();
    EXPECT_EQ(levels->getLevelData(2).shijian, 95);
    // Covers zero, a negative id, the first id past the end and one far beyond. A guanka_id of 0
    // marks the empty record.
    for (const int n : {0, -1, 3, 1000}) {
        EXPECT_EQ(levels->getLevelData(n).guanka_id, 0);
    }
    EXPECT_TRUE(log.contains("level 3 is not in the level table"));
}

// A list cell's pieces get the range check of a single cell: a dish id at the top of the
// int range would overflow where the level adds its twin (id + 1).
TEST(LevelManageTest, ListPiecesOutsideTheCellRangeAreLeftOutAndLogged)
{
    ScratchTables tables;
    tables.write("guanka", level(1, R"(huoguoleixing="101;2147483647;103" NPCleixing="1;x;-2;3" yiboguai="99999999999;5")"));
    testsupport::LogCapture log;
    const LevelData& l = LevelManage::getInstance()->getLevelData(1);
    EXPECT_EQ(l.huoguoList, (std::vector<int>{101, 103}));
    EXPECT_EQ(l.npcList, (std::vector<int>{1, 3}));
    // The refused first piece leaves no hole: 5 moves up and becomes yiboguai1.
    EXPECT_TRUE(l.hasYiboguai);
    EXPECT_EQ(l.yiboguai1, 5);
    EXPECT_TRUE(log.contains("guanka.xml, row 1, column huoguoleixing: \"101;2147483647;103\" holds \"2147483647\", "
                             "no number within 0..10000000; it is left out"));
    EXPECT_TRUE(log.contains("row 1, column NPCleixing: \"1;x;-2;3\" holds \"x\""));
    EXPECT_TRUE(log.contains("row 1, column NPCleixing: \"1;x;-2;3\" holds \"-2\""));
    EXPECT_TRUE(log.contains("row 1, column yiboguai: \"99999999999;5\" holds \"99999999999\""));
}

// A level is its row by id: with a row missing, its id finds nothing (and no stars are
// ever stored under another level), and the rows after it keep their own ids.
TEST(LevelManageTest, LevelsAreFoundByTheirIdNotTheirPlace)
{
    ScratchTables tables;
    // Each time is 60 plus the id, so the time alone tells which row was returned.
    tables.write("guanka", level(1, R"(shijian="61")") + level(2, R"(shijian="62")") + level(4, R"(shijian="64")")
            + level(7, R"(shijian="67")"));
    testsupport::LogCapture log;
    LevelManage* levels = LevelManage::getInstance();
    struct Case {
        int asked;
        int id;
        int time;
    };
    for (const Case& c : {Case{1, 1, 61}, Case{2, 2, 62}, Case{3, 0, 0}, Case{4, 4, 64}, Case{5, 0, 0}, Case{7, 7, 67}}) {
        SCOPED_TRACE(c.asked);
        const LevelData& found = levels->getLevelData(c.asked);
        EXPECT_EQ(found.guanka_id, c.id);
        EXPECT_EQ(found.shijian, c.time);
    }
    // The count in the message is the number of rows, 4, and not the highest id, 7.
    EXPECT_TRUE(log.contains("level 3 is not in the level table (4 levels)"));
}

TEST(LevelManageTest, AnUnreadableTableLeavesNoLevels)
{
    ScratchTables tables;
    // The file is written whole through dir(), because its root element has to stay unclosed for
    // the parse to fail.
    tables.dir().write("xml/guanka.xml", "<RECORDS>");
    EXPECT_TRUE(LevelManage::getInstance()->getAllLevelData().empty());
}

} // namespace
