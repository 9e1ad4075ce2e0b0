/*
 * Checks the rules by which GameLayer sets up a level: its dishes and ingredients, the recipes
 * known so far, and whether a dish can be cooked from them, then belt speed, star mark positions
 * and picture names. The model tests share a fixture that writes the ingredient, dish and level
 * tables, and the builders fill vectors passed in by the caller. The known recipes built from the
 * level table are in turn the input for the canCook cases. The later tests need no tables and
 * check plain arithmetic and its guards against bad values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/GameLayer.h"
#include "game/data/LevelManage.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/game/data/GameDataTestSupport.h"

namespace {

using gamedatatest::ScratchTables;

// Keeps the order of the dishes, so comparing the result checks their sequence as well as which
// ones are there.
std::vector<int> ids(const std::vector<caipuData>& dishes)
{
    std::vector<int> all;
    for (const caipuData& dish : dishes) {
        all.push_back(dish.id);
    }
    return all;
}

// Dishes come in twins: d with soup base 2, d + 1 with soup base 1 and the same sides.
class GameLayerModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tables.write("cailiao", R"(
            <RECORD id="1" lingshoujia="10"/> <RECORD id="2" lingshoujia="8"/>
            <RECORD id="3" lingshoujia="9"/> <RECORD id="4" lingshoujia="12"/> <RECORD id="8" lingshoujia="5"/>)");
        tables.write("caipu", R"(
            <RECORD id="101" guodi="2" peiliao1="8" peiliao2="3"/>
            <RECORD id="102" guodi="1" peiliao1="8" peiliao2="3"/>
            <RECORD id="103" guodi="2" peiliao1="4" peiliao2="0" peiliao3="8"/>
            <RECORD id="104" guodi="1" peiliao1="4" peiliao2="0" peiliao3="8"/>
            <RECORD id="105" guodi="2" peiliao1="3"/>)");
        // Level 2 has 0 for no dish, and level 4 unlocks dish 105, which has no twin row 106.
        tables.write("guanka", R"(
            <RECORD guanka_id="1" kaiqileixing="101"/>
            <RECORD guanka_id="2" kaiqileixing="0"/>
            <RECORD guanka_id="3" kaiqileixing="103"/>
            <RECORD guanka_id="4" kaiqileixing="105"/>)");
    }

    // Fills both the raw text and the split list, so the two forms agree whichever one is read.
    // Ids are separated by semicolons.
    static LevelData levelWith(const std::string& dishes)
    {
        LevelData level;
        level.huoguoleixing = dishes;
        level.huoguoList = LevelManage::splitInts(dishes);
        return level;
    }

    ScratchTables tables;
};

TEST_F(GameLayerModelTest, ALevelsDishesAreFollowedByTheirTwinsAndItsSidesByFirstAppearance)
{
    std::vector<caipuData> dishes;
    // The leftover 7 must be gone afterwards: the builder replaces what the vectors held and does
    // not append. The same two vectors are reused for the calls below for that reason.
    std::vector<int> shiCai{7};
    GameLayer::buildLevelCaipu(levelWith("101;103"), dishes, shiCai);
    // The twins follow as a block after the listed dishes, not each behind its own dish.
    EXPECT_EQ(ids(dishes), (std::vector<int>{101, 103, 102, 104}));
    EXPECT_EQ(shiCai, (std::vector<int>{1, 2, 8, 3, 4})) << "8 is not listed twice; twins add nothing";
    EXPECT_EQ(dishes[1].sideIngredients, (std::vector<int>{4, 8}));
    // Index 2 is twin 102: soup base 1 costs 10, side 8 costs 5 and side 3 costs 9, together 24.
    // Dish 101 with soup base 2 would come to 22.
    EXPECT_EQ(dishes[2].price, 10 + 5 + 9);

    // A dish without a twin row keeps its place; a missing dish is skipped.
    GameLayer::buildLevelCaipu(levelWith("105;900"), dishes, shiCai);
    EXPECT_EQ(ids(dishes), (std::vector<int>{105}));
    EXPECT_EQ(shiCai, (std::vector<int>{1, 2, 3}));

    GameLayer::buildLevelCaipu(levelWith(""), dishes, shiCai);
    EXPECT_TRUE(dishes.empty());
    EXPECT_EQ(shiCai, (std::vector<int>{1, 2})) << "a level without dishes still has its soup bases";
}

TEST_F(GameLayerModelTest, KnownRecipesAreWhatEachLevelSoFarUnlockedWithTwins)
{
    struct Case {
        int level;
        std::vector<int> known;
    };
    const Case cases[] = {
        {1, {101, 102}}, {2, {101, 102}},        // level 2 unlocks nothing (0 and its "twin" 1 are no dishes)
        {4, {101, 102, 103, 104, 105}},          // 106 is not in the table
        {0, {}}, {9, {101, 102, 103, 104, 105}}, // rows past the table read 0
        {10000000, {101, 102, 103, 104, 105}},
    };
    // Starts with a default dish, and is reused from case to case, so a builder that failed to
    // clear its output would show up at once. Level 0 after level 4 also checks that the list can
    // shrink to nothing.
    std::vector<caipuData> known{caipuData{}};
    for (const Case& c : cases) {
        GameLayer::buildKnownCaipu(c.level, known);
        EXPECT_EQ(ids(known), c.known) << "level " << c.level;
    }
}

// The levels are taken by id: a table that skips a row does not shift the dish each
// level unlocks onto the next.
TEST_F(GameLayerModelTest, KnownRecipesFollowTheLevelIdsOfATableThatSkipsOne)
{
    // Replaces the fixture's level table. The rows are out of order and ids 2 and 4 are absent, so
    // reading by position would give level 1 dish 103 in place of 105.
    tables.write("guanka", R"(
        <RECORD guanka_id="3" kaiqileixing="103"/>
        <RECORD guanka_id="1" kaiqileixing="105"/>
        <RECORD guanka_id="5" kaiqileixing="101"/>)");
    std::vector<caipuData> known;
    GameLayer::buildKnownCaipu(1, known);
    EXPECT_EQ(ids(known), (std::vector<int>{105}));
    GameLayer::buildKnownCaipu(4, known);
    // Level 1 comes first although its row is second; level 3 then adds 103 and its twin 104.
    // Level 5 is beyond the limit of 4 and adds nothing yet.
    EXPECT_EQ(ids(known), (std::vector<int>{105, 103, 104})) << "by id, not by place";
    GameLayer::buildKnownCaipu(5, known);
    EXPECT_EQ(ids(known), (std::vector<int>{105, 103, 104, 101, 102}));
}

// A dish can be cooked when a pot of its soup base and sides, all among the level's
// ingredients, makes exactly that dish.
TEST_F(GameLayerModelTest, ADishCanBeCookedWhenItsPotMakesIt)
{
    std::vector<caipuData> known;
    GameLayer::buildKnownCaipu(4, known);
    // Builds a dish by hand, so that its soup base or sides can differ from the known recipe with
    // the same id.
    const auto dish = [](int id, int base, std::vector<int> sides) {
        caipuData made;
        made.id = id;
        made.guodi = base;
        made.sideIngredients = std::move(sides);
        return made;
    };
    const std::vector<int> all{1, 2, 8, 3, 4, 5, 6, 7, 9};
    // Same content as known dish 105. With 107 appended behind it, the pot yields 107, because the
    // last match wins, so 105 itself can no longer be made.
    caipuData shadowed = dish(105, 2, {3});
    std::vector<caipuData> later = known;
    later.push_back(dish(107, 2, {3}));
    struct Case {
        const char* what;
        caipuData dish;
        std::vector<int> shiCai;
        const std::vector<caipuData>* recipes;
        bool cooked;
    };
    const Case cases[] = {
        {"a known dish", dish(101, 2, {8, 3}), all, &known, true},
        {"its twin", dish(102, 1, {8, 3}), all, &known, true},
        {"a side the level lacks", dish(101, 2, {8, 3}), {1, 2, 8}, &known, false},
        {"a soup base the level lacks", dish(102, 1, {8, 3}), {2, 8, 3}, &known, false},
        {"no soup base", dish(101, 5, {8, 3}), all, &known, false},
        {"no side", dish(101, 2, {}), all, &known, false},
        {"five sides", dish(101, 2, {3, 4, 5, 6, 7}), all, &known, false},
        {"a side twice", dish(101, 2, {8, 8}), all, &known, false},
        {"a side without a button", dish(101, 2, {8, 13}), {1, 2, 8, 13}, &known, false},
        {"a soup base as a side", dish(101, 2, {1}), all, &known, false},
        {"not known yet", dish(109, 2, {9}), all, &known, false},
        {"a later recipe of the same pot", shadowed, all, &later, false},
        {"an id too big for a plate", dish(3000, 2, {9}), all, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null list means the dish is its own only recipe. That way the case with id 3000 cannot
        // fail merely because the recipe is unknown.
        std::vector<caipuData> recipes = c.recipes != nullptr ? *c.recipes : std::vector<caipuData>{c.dish};
        EXPECT_EQ(GameLayer::canCook(c.dish, c.shiCai, recipes), c.cooked);
    }
}

TEST(GameLayerBeltTest, TheBeltUtensilSpeedsTheBeltUp)
{
    // The divisors 17, 14 and 6.5 fit 17 minus half the first argument minus the second: for (4,
    // 1) that is 17 - 2 - 1 = 14.
    EXPECT_FLOAT_EQ(GameLayer::beltSpeedFor(0, 0), static_cast<float>(1024.0 / 17.0));
    EXPECT_NEAR(GameLayer::beltSpeedFor(0, 0), 60.235f, 0.001f);
    EXPECT_FLOAT_EQ(GameLayer::beltSpeedFor(4, 1), 1024.0f / 14.0f);
    EXPECT_FLOAT_EQ(GameLayer::beltSpeedFor(15, 3), 1024.0f / 6.5f);

    testsupport::LogCapture log;
    // The same sum for (40, 3) would be -6, a belt running backwards. The expected 1024 equals a
    // divisor of 1, and the log has to mention it.
    EXPECT_FLOAT_EQ(GameLayer::beltSpeedFor(40, 3), 1024.0f) << "never stopped or reversed by bad data";
    EXPECT_TRUE(log.contains("belt"));
}

TEST(GameLayerStarMarkTest, MarksStandAtTheirShareOfTheWayToTheThirdMark)
{
    // The percentage is cut to a whole number before it is applied to the distance. For 100 of 300
    // that gives 33, and 33 * 298 / 100 is 98; dividing once at the end would give 99.
    struct Case {
        int pingjia, pingjia3, coinX, thirdX, x;
    };
    const Case cases[] = {
        {100, 300, 22, 320, 22 + 98}, // 33 % of 298, truncated at each step
        {200, 300, 22, 320, 22 + 196},
        {300, 300, 22, 320, 320},
        {0, 300, 22, 320, 22},
        {150, 220, 10, 110, 10 + 68},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameLayer::starMarkX(c.pingjia, c.pingjia3, c.coinX, c.thirdX), c.x)
            << c.pingjia << "/" << c.pingjia3;
    }
    // Thresholds a table may hold (up to ten million) do not overflow on the way.
    EXPECT_EQ(GameLayer::starMarkX(30000000, 30000000, 22, 320), 320);
    EXPECT_EQ(GameLayer::starMarkX(10000000, 20000000, 22, 320), 22 + 149);
    // Multiplying the largest int by 100 for the percentage needs more than 32 bits.
    EXPECT_EQ(GameLayer::starMarkX(2147483647, 2147483647, 22, 320), 320);
    testsupport::LogCapture log;
    // Without a third threshold there is no share to compute, so the mark stays at coinX.
    EXPECT_EQ(GameLayer::starMarkX(100, 0, 22, 320), 22) << "no division by zero";
    EXPECT_TRUE(log.contains("threshold"));
}

TEST(GameLayerPictureTest, UtensilPicturesByStageAndTheFloorByLevelBand)
{
    // Stages count from 0 but the picture numbers from 01, so stage 3 takes picture 04.
    EXPECT_EQ(GameLayer::utensilPicture("csd", 0), "daojushengji/csd01_b.png");
    EXPECT_EQ(GameLayer::utensilPicture("dcl", 3), "daojushengji/dcl04_b.png");
    // The pairs sit on both sides of each border: 5 is the last level of band 0, and 10 the last
    // of band 1.
    const std::pair<int, int> bands[] = {{0, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {30, 2}};
    for (const auto& [level, band] : bands) {
        EXPECT_EQ(GameLayer::floorStage(level), band) << "level " << level;
    }
    EXPECT_EQ(GameLayer::utensilPicture("sch", GameLayer::floorStage(6)), "daojushengji/sch02_b.png");
}

} // namespace
