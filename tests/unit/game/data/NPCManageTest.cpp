/*
 * Checks how NPCManage fills a level's pool of guest kinds and picks guests from it. setGuankaNPC
 * builds the pool from the kinds a level names, and getNPC takes a kind to leave out, a wanted
 * kind and the special guest's chance. ScriptedRandom supplies the draws, so the lists in the
 * tests have to follow the order in which a pick uses them: first the draw for the special guest,
 * then the one for the pool.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/data/NPCManage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/unit/game/data/GameDataTestSupport.h"

namespace {

using gamedatatest::ScratchTables;
using gamedatatest::ScriptedRandom;

class NPCManageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kind 11, with leixing 2, is the special guest. Kind 4 opens only at level 3, and there
        // is no kind 3.
        tables.write("NPC", R"(
            <RECORD id="1" name="a" image="ia" kaiqidengji="1" details="da" leixing="1"/>
            <RECORD id="2" name="b" image="ib" kaiqidengji="1" details="db" leixing="1"/>
            <RECORD id="4" name="d" image="id" kaiqidengji="3" details="dd" leixing="1"/>
            <RECORD id="11" name="big" image="daweiwang" kaiqidengji="1" details="eats" leixing="2"/>)");
    }

    // How often each kind comes over picks whose pool draws run through 0 .. count - 1.
    std::map<int, int> tally(int excludeId, int count, int specialChance = 0)
    {
        std::vector<int> draws;
        for (int i = 0; i < count; ++i) {
            // The first draw of a pick is held against the special guest's chance. 99 misses any
            // chance below 100, so the pool draw that follows decides.
            draws.push_back(99);
            draws.push_back(i);
        }
        ScriptedRandom random(draws);
        std::map<int, int> seen;
        for (int i = 0; i < count; ++i) {
            // The 0 in the middle means that no kind is wanted.
            ++seen[NPCManage::getInstance()->getNPC(excludeId, 0, specialChance).id];
        }
        return seen;
    }

    ScratchTables tables;
};

TEST_F(NPCManageTest, ThePoolWeighsItsKindsEqually)
{
    NPCManage::getInstance()->setGuankaNPC({1, 2, 4});
    const std::vector<NPCData>& pool = NPCManage::getInstance()->getLevelPool();
    ASSERT_EQ(pool.size(), 3u);
    for (const NPCData& kind : pool) {
        // 100 / 3 in whole numbers is 33, so the weights add up to 99 and not 100.
        EXPECT_EQ(kind.weight, 33);
    }
    EXPECT_EQ(pool[2].image, "id");
    EXPECT_EQ(pool[2].details, "dd");
    const NPCData& special = NPCManage::getInstance()->getSpecialGuest();
    EXPECT_EQ(special.id, 11);
    EXPECT_EQ(special.leixing, 2);
    EXPECT_EQ(special.image, "daweiwang");
}

TEST_F(NPCManageTest, AWantedKindInThePoolComesWhateverTheChances)
{
    NPCManage::getInstance()->setGuankaNPC({1, 2, 4});
    ScriptedRandom random({0});
    // Kind 4 is also the one to leave out, and a draw of 0 against a chance of 100 would bring the
    // special guest. The wanted kind goes before both.
    EXPECT_EQ(NPCManage::getInstance()->getNPC(4, 4, 100).id, 4);
    // A wanted kind the pool lacks falls through to the usual pick.
    EXPECT_EQ(NPCManage::getInstance()->getNPC(0, 3, 100).id, 11);
}

TEST_F(NPCManageTest, AChanceOfAHundredAlwaysBringsTheSpecialGuest)
{
    NPCManage::getInstance()->setGuankaNPC({1, 2, 4});
    // Every scripted draw, 99 included, is below 100, so all 20 picks bring the special guest.
    EXPECT_EQ(tally(0, 20, 100), (std::map<int, int>{{11, 20}}));
    // 0 is the lowest draw and must still miss a chance of 0, so the draw has to be below the
    // chance and not equal to it.
    ScriptedRandom never({0, 0});
    EXPECT_NE(NPCManage::getInstance()->getNPC(0, 0, 0).id, 11);
}

TEST_F(NPCManageTest, TheExcludedKindSplitsItsShareAmongTheOthers)
{
    NPCManage::getInstance()->setGuankaNPC({1, 2, 4});
    // Without kind 1 the weights add up to 33 + 33 = 66. The draws 0 to 65 go through that range
    // once and give each remaining kind 33 picks.
    EXPECT_EQ(tally(1, 66), (std::map<int, int>{{2, 33}, {4, 33}}));
    EXPECT_EQ(tally(0, 99), (std::map<int, int>{{1, 33}, {2, 33}, {4, 33}}));
}

TEST_F(NPCManageTest, AKindListedTwiceComesTwiceAsOften)
{
    NPCManage::getInstance()->setGuankaNPC({1, 1, 2});
    // Each entry of the list weighs 33, so kind 1 holds 66 of the 99 draws.
    EXPECT_EQ(tally(0, 99), (std::map<int, int>{{1, 66}, {2, 33}}));
}

TEST_F(NPCManageTest, APoolOfOnlyTheExcludedKindBringsItAgain)
{
    NPCManage::getInstance()->setGuankaNPC({2});
    ScriptedRandom random({50, 12345});
    // The excluded kind is the whole pool, so it comes again and the level still gets a guest.
    EXPECT_EQ(NPCManage::getInstance()->getNPC(2, 0, 0).id, 2);
}

TEST_F(NPCManageTest, AnEmptyPoolBringsTheSpecialGuestWithALogLine)
{
    settingstest::LogCapture log;
    NPCManage::getInstance()->setGuankaNPC({});
    // 99 misses the chance of 0, so the special guest comes here because the pool has nobody and
    // not by luck.
    ScriptedRandom random({99});
    EXPECT_EQ(NPCManage::getInstance()->getNPC(0, 0, 0).id, 11);
    EXPECT_TRUE(log.contains("no guest kinds in the level pool"));
}

TEST_F(NPCManageTest, TheBookListsTheKindsOpenAtTheRestaurantLevel)
{
    // The leftover entry shows that loadNPC replaces the list.
    std::vector<NPCData> open = {NPCData()};
    NPCManage::getInstance()->loadNPC(1, open);
    std::vector<int> openIds;
    for (const NPCData& kind : open) {
        openIds.push_back(kind.id);
    }
    // Kind 4 needs level 3 and is left out at level 1. getAllKinds does not look at the level and
    // still has all four.
    EXPECT_EQ(openIds, (std::vector<int>{1, 2, 11}));
    EXPECT_EQ(NPCManage::getInstance()->getAllKinds().size(), 4u);
}

} // namespace

namespace {

// A level that names a guest kind the guest table lacks gets no guest without a name or
// a picture: the kind stays away, logged, and the others share the pool.
TEST_F(NPCManageTest, KindsTheTableLacksStayOutOfThePool)
{
    testsupport::LogCapture log;
    NPCManage::getInstance()->setGuankaNPC({1, 999, 4, -3});
    const std::vector<NPCData>& pool = NPCManage::getInstance()->getLevelPool();
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool[0].id, 1);
    EXPECT_EQ(pool[1].id, 4);
    // The weights are worked out after the unknown kinds are dropped: 100 / 2 = 50, not 100 / 4.
    EXPECT_EQ(pool[1].weight, 50);
    EXPECT_TRUE(log.contains("guest kind 999 of the level is not in xml/NPC.xml and does not come"));
    EXPECT_TRUE(log.contains("guest kind -3 of the level"));
}

} // namespace
