/*
 * Checks how dish rows become caipuData and what a dish or an order is worth. The fixture writes
 * small ingredient and dish tables before each test, and the loaders read those, so the expected
 * prices can be summed by hand from the rows in SetUp. A change to a row there changes the sums in
 * several tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/data/SXmlManage.h"
#include "game/data/caipuData.h"
#include "tests/unit/game/data/GameDataTestSupport.h"

namespace {

using gamedatatest::ScratchTables;

class caipuDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tables.write("cailiao", R"(
            <RECORD id="1" lingshoujia="10" jinjiayou="4"/>
            <RECORD id="2" lingshoujia="8" jinjiayou="3"/>
            <RECORD id="3" lingshoujia="9" jinjiayou="4"/>
            <RECORD id="4" lingshoujia="12" jinjiayou="5"/>
            <RECORD id="8" lingshoujia="5"/>)");
        // Dish 105 names side 6, which has no ingredient row, and leaves out the columns after
        // peiliao2.
        tables.write("caipu", R"(
            <RECORD id="101" name="plain" tupian="huoguo101" guodi="2" peiliao1="0" peiliao2="0" peiliao3="0" peiliao4="0"/>
            <RECORD id="103" name="gap" tupian="huoguo103" guodi="1" peiliao1="4" peiliao2="0" peiliao3="3" peiliao4="0"
                kaiqicaipin="3" kaiqidengji="3" goumaijiage="20"/>
            <RECORD id="105" name="unpriced" guodi="2" peiliao1="8" peiliao2="6"/>)");
    }

    ScratchTables tables;
};

TEST_F(caipuDataTest, DishesKeepTableOrderWithTheirSidesAndPrices)
{
    const std::vector<caipuData> all = caipuData::loadAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, 101);
    EXPECT_TRUE(all[0].sideIngredients.empty());
    // With no sides only soup base 2 counts, at its lingshoujia of 8.
    EXPECT_EQ(all[0].price, 8);
    // A zero between two sides is skipped; the order of the columns stays.
    EXPECT_EQ(all[1].sideIngredients, (std::vector<int>{4, 3}));
    EXPECT_EQ(all[1].price, 10 + 12 + 9);
    EXPECT_EQ(all[1].tupian, "huoguo103");
    EXPECT_EQ(all[1].goumaijiage, 20);
    EXPECT_EQ(all[1].kaiqidengji, 3);
    // A missing price counts 0.
    EXPECT_EQ(all[2].price, 8 + 5);
}

TEST_F(caipuDataTest, AnOrderIsWorthTheRetailSumInThousandsPlusTheSidesCost)
{
    const std::vector<caipuData> level = caipuData::loadAll();
    const SXml* ingredients = SXmlManage::getInstance()->getXml("xml/cailiao.xml");
    EXPECT_EQ(caipuData::orderValue(level, 101, ingredients), 8000);
    // The retail sum is 10 + 12 + 9 = 31, and the jinjiayou of sides 4 and 3 adds 5 and 4. Soup
    // base 1 has a jinjiayou of 4 that is left out, just as dish 101 gives 8000 and not 8003.
    EXPECT_EQ(caipuData::orderValue(level, 103, ingredients), 31 * 1000 + 5 + 4);
    EXPECT_EQ(caipuData::orderValue(level, 107, ingredients), 0);
    EXPECT_EQ(caipuData::orderValue({}, 101, ingredients), 0);
}

TEST_F(caipuDataTest, AMissingDishIsRefused)
{
    caipuData dish;
    EXPECT_FALSE(caipuData::load(999, dish));
    ASSERT_TRUE(caipuData::load(103, dish));
    EXPECT_EQ(dish.name, "gap");
}

} // namespace
