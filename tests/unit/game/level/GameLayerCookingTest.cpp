/*
 * Checks the cooking rules of GameLayer that need no running scene: which dish a pot makes, how
 * long it cooks and what its content costs. The functions are static and take their recipes or
 * ingredient table as arguments, so each test hands in its own small data. A pot lists ingredient
 * ids plus 100, so 101 is ingredient 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/level/GameLayer.h"
#include "game/data/SXmlManage.h"
#include "tests/unit/game/data/GameDataTestSupport.h"

namespace {

// Sets just the fields that matching compares, plus the id it returns. A guodi of 1 pairs with pot
// entry 101, a side of 3 with 103.
caipuData recipe(int id, int guodi, std::vector<int> sides)
{
    caipuData dish;
    dish.id = id;
    dish.guodi = guodi;
    dish.sideIngredients = std::move(sides);
    return dish;
}

TEST(GameLayerCookingTest, APotMatchesItsSoupBaseAndTheSetOfItsSides)
{
    const std::vector<caipuData> known = {
        recipe(101, 1, {3, 4}),
        recipe(102, 2, {3, 4}),
        recipe(105, 1, {5, 6, 7}),
        recipe(109, 1, {5, 6, 7}), // a later twin of the same content wins
        recipe(111, 1, {3, 3}),
    };
    // The last pot, {101, 103, 105}, has two sides like recipe 111, whose listed side 3 is in it.
    // Comparing counts and then looking up the recipe's sides would match it; side 5, which the
    // recipe lacks, has to rule it out.
    const struct {
        std::vector<int> pot;
        int dish;
        const char* why;
    } cases[] = {
        {{101, 104, 103}, 101, "sides in any order"},
        {{104, 101, 103}, 101, "the soup base anywhere in the pot"},
        {{102, 103, 104}, 102, "the other soup base, the twin"},
        {{101, 103}, 0, "a subset of a recipe's sides"},
        {{101, 103, 104, 105}, 0, "a superset of a recipe's sides"},
        {{101}, 0, "a soup base alone"},
        {{103, 104}, 0, "sides without a soup base"},
        {{}, 0, "an empty pot"},
        {{101, 105, 106, 107}, 109, "the last of two matching records"},
        {{102, 101, 103, 104}, 101, "a later soup base replaces an earlier one"},
        {{101, 103, 105}, 0, "a recipe listing a side twice is no pair count"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameLayer::matchRecipe(c.pot, known), c.dish) << c.why;
    }
    EXPECT_EQ(GameLayer::matchRecipe({101, 103, 104}, {}), 0) << "nothing known, nothing matches";
}

TEST(GameLayerCookingTest, TheCookerCooksFasterWithItsLevelAndStage)
{
    EXPECT_EQ(GameLayer::cookingTime(0, 0), 7000000) << "7.0 s at level 0";
    EXPECT_EQ(GameLayer::cookingTime(10, 1), 4900000);
    EXPECT_EQ(GameLayer::cookingTime(100, 9), 1) << "never zero: the bar divides by it";
}

TEST(GameLayerCookingTest, APotIsPricedOverEveryIngredientSoupBaseIncluded)
{
    gamedatatest::ScratchTables tables;
    tables.write("cailiao", R"(
        <RECORD id="1" lingshoujia="10" jinjiayou="4"/>
        <RECORD id="3" lingshoujia="9" jinjiayou="4"/>
        <RECORD id="4" lingshoujia="12"/>)");
    const SXml* ingredients = SXmlManage::getInstance()->getXml(caipuData::kIngredientTable);
    ASSERT_NE(ingredients, nullptr);
    // Retail is 10 + 9 + 12 = 31 and jinjiayou 4 + 4 + 0, as ingredient 4 has none. Unlike
    // caipuData::orderValue, this sum includes the soup base's jinjiayou.
    EXPECT_EQ(GameLayer::potPrice({101, 103, 104}, ingredients), 31 * 1000 + 8);
    EXPECT_EQ(GameLayer::potPrice({}, ingredients), 0);
    EXPECT_EQ(GameLayer::potPrice({101, 103}, nullptr), 0) << "no table prices nothing";
}

} // namespace
