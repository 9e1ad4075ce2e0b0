/*
 * Checks how a pack's content, written as "item,count" pieces with semicolons between them,
 * becomes grid cells, and where those cells stand. The fixture parses a small pack table before
 * each test and releases it afterwards. A separate test covers how WordsFormat puts values into a
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/LibaoContent.h"
#include "game/data/SXml.h"
#include "game/data/WordsFormat.h"

namespace {

// Pack 5001 is a random-ingredient pack, spread one cell per unit.
const char* const kPacks = R"(<RECORDS>
  <RECORD id="5001" name="随机食材" content="40,2;60,5" libaotype="1"/>
  <RECORD id="5002" name="大礼包" content="1,2;5001,3" libaotype="0"/>
  <RECORD id="5003" name="缺一角" content="40,2;50,5" libaotype="1"/>
</RECORDS>)";

class LibaoContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = new SXml();
        // A failed assertion here keeps the test body from running, but TearDown still runs, so
        // the table has to be set before it.
        ASSERT_TRUE(table->parse(reinterpret_cast<const unsigned char*>(kPacks), std::string(kPacks).size()));
    }
    void TearDown() override { table->release(); }

    SXml* table = nullptr;
};

TEST_F(LibaoContentTest, RandomPacksSpreadIntoOneCellPerUnitAndTheGridKeepsFourRows)
{
    const LibaoContent packs(table);
    const std::vector<LibaoCell> cells = packs.expandPack(5002);
    // Item 1 stays one cell with its count of 2, while the three units of pack 5001 take a cell
    // each: 1 + 3 = 4.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].item, 1);
    EXPECT_EQ(cells[0].count, 2);
    for (size_t k = 1; k < 4; ++k) {
        EXPECT_EQ(cells[k].item, 5001);
        EXPECT_EQ(cells[k].count, 1);
    }
    // Four cells need two rows, but the grid never has fewer than four: 4 * 70 = 280. Nine cells
    // need a fifth row for the odd one.
    EXPECT_EQ(LibaoContent::rows(cells.size()) * LibaoContent::kRowHeight, 280.0f);
    EXPECT_EQ(LibaoContent::rows(9), 5);

    const std::vector<LibaoCell> odd = packs.expand("1,2;;x,3;4;5,0;9,500;");
    ASSERT_EQ(odd.size(), 2u) << "malformed pieces and counts below 1 are skipped";
    EXPECT_EQ(odd[1].item, 9);
    EXPECT_TRUE(LibaoContent(nullptr).expandPack(5002).empty());
}

TEST_F(LibaoContentTest, CellsSitTwoARowFromTheTopAndTheGridGrowsPastFortyCells)
{
    // Even cells stand at x 111 and odd ones at 333. The bottom row is at y 35 and each row above
    // it 70 higher, so the top of four rows is 35 + 3 * 70 = 245.
    EXPECT_EQ(LibaoContent::gridPosition(0, 4, 241.0f), engine::Vec2(111.0f, 245.0f));
    EXPECT_EQ(LibaoContent::gridPosition(3, 4, 241.0f), engine::Vec2(333.0f, 175.0f));
    EXPECT_EQ(LibaoContent::gridPosition(7, 4, 241.0f), engine::Vec2(333.0f, 35.0f));
    // 42 cells: row 20 still has its place at the bottom of a taller grid.
    EXPECT_EQ(LibaoContent::gridPosition(41, 21, 241.0f), engine::Vec2(333.0f, 35.0f));
    EXPECT_EQ(LibaoContent::gridPosition(0, 21, 241.0f).y, 245.0f + 17 * 70.0f);
}

TEST(WordsFormatTest, ConversionsTakeTheValuesInOrderAndNeverReadThemAsFormats)
{
    // The values are texts even for "%d".
    EXPECT_EQ(WordsFormat::fill("%s X%d", {"时间沙漏", "5"}), "时间沙漏 X5");
    EXPECT_EQ(WordsFormat::fill("获得体力%d点", {"%s%n"}), "获得体力%s%n点");
    // A conversion with no value left becomes nothing, which leaves the space before it at the
    // end.
    EXPECT_EQ(WordsFormat::fill("100%% %d %d", {"1"}), "100% 1 ");
    EXPECT_EQ(WordsFormat::fill("end %", {}), "end %");
}

} // namespace
