/*
 * Checks how UserData changes the player's goods: stamina, coins, diamonds, props, decorations,
 * VIP allowances, rewards, stars and garden prices. A test usually prepares the settings store or
 * the XML tables first, then calls load() to get a UserData built from them, changes it, and
 * compares both the object and the stored keys. The order matters, since what load() reads must be
 * in place before it. Time is moved by hand through the fixture's now for the device clock and
 * through serverTime for the server's. The last test plants damaged values and checks that loading
 * repairs them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "game/data/SXml.h"
#include "game/net/NetReply.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/game/player/UserDataTestSupport.h"

namespace {

using gamedatatest::ScriptedRandom;

class UserDataEconomyTest : public userdatatest::UserDataTest {
protected:
    // VIP rows with bonuses that tell the levels apart.
    void writeVipRows()
    {
        // The sums expected below come from these rows: czzhuanshi is the experience a level needs
        // (100, 500, 2000), viptq_1 grows 1, 3, 4 and viptq_5 grows 2, 5, 9. Tests call this
        // before load().
        tables.write("viplevel", R"(
            <RECORD id="1" czzhuanshi="100" viplevel="1" viptq_1="1" viptq_2="1.5" viptq_5="2"/>
            <RECORD id="2" czzhuanshi="500" viplevel="2" viptq_1="3" viptq_5="5"/>
            <RECORD id="3" czzhuanshi="2000" viplevel="3" viptq_1="4" viptq_5="9"/>)");
    }
};

TEST_F(UserDataEconomyTest, StaminaAdds)
{
    struct Case {
        int start;
        int add;
        int expected;
    };
    // A gain counts only while stamina is below 30, but may then carry it past 30: 28 + 5 gives
    // 33, while 30 + 5 stays 30 and 31 + 1 stays 31. A loss stops at 0.
    for (const Case& c :
        {Case{28, 5, 33}, Case{30, 5, 30}, Case{31, 1, 31}, Case{30, -5, 25}, Case{3, -10, 0}, Case{10, 0, 10}}) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.add));
        store()->setIntegerForKey("tili", c.start);
        UserData* user = load();
        // With the key removed after loading, the stored value checked below can only come from
        // addTili itself.
        hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("tili");
        user->addTili(c.add);
        EXPECT_EQ(user->getTili(), c.expected);
        // Written in every case, also when nothing changed.
        EXPECT_EQ(storedInt("tili"), c.expected);
    }
}

TEST_F(UserDataEconomyTest, CoinsAndDiamondsFollowTheStore)
{
    UserData* user = load();
    // Unlike addTili, adding 0 coins or diamonds writes nothing, so the keys stay absent.
    user->addJinbi(0);
    user->addZuanshi(0);
    EXPECT_FALSE(stored("jinbi"));
    EXPECT_FALSE(stored("zuanshi"));
    // The store is changed behind the loaded object, and the getter must still see 300: the stored
    // number counts, not a copy taken at load.
    store()->setIntegerForKey("jinbi", 300);
    EXPECT_EQ(user->getJinbi(), 300);
    user->addJinbi(-500);
    EXPECT_EQ(user->getJinbi(), 0);
    user->addJinbi(250);
    EXPECT_EQ(user->jinbi, 250);
    // A sum past the int range stops at INT_MAX instead of wrapping to a negative balance.
    store()->setIntegerForKey("jinbi", INT_MAX - 1);
    user->addJinbi(10);
    EXPECT_EQ(user->getJinbi(), INT_MAX);
    // A fresh store starts with 10 diamonds, so 10 - 4 leaves 6, and taking 7 more stops at 0.
    user->addZuanshi(-4);
    EXPECT_EQ(user->getZuanshi(), 6);
    user->addZuanshi(-7);
    EXPECT_EQ(user->getZuanshi(), 0);
}

TEST_F(UserDataEconomyTest, StaminaRegrowsOncePerPeriodOnTheDeviceClock)
{
    struct Case {
        int stamina;
        int away;
        int expected;
    };
    // A period is 600 s and gives one point: 1900 s hold three whole periods, so 25 becomes 28,
    // while 599 s give nothing. Regrowth stops at 30, however long the player was away.
    for (const Case& c :
        {Case{25, 1900, 28}, Case{29, 600, 30}, Case{30, 6000, 30}, Case{10, 599, 10}, Case{5, 100000, 30}}) {
        SCOPED_TRACE(std::to_string(c.stamina) + " after " + std::to_string(c.away));
        store()->setIntegerForKey("tili", c.stamina);
        store()->setIntegerForKey("tilibuzu", now - c.away);
        UserData* user = load();
        user->huifuTili();
        EXPECT_EQ(user->getTili(), c.expected);
    }
}

TEST_F(UserDataEconomyTest, CatchUpCreditsEachPeriodOnceAndIgnoresAClockGoingBack)
{
    store()->setIntegerForKey("tili", 10);
    // 1450 s ago is two whole periods plus 250 s. The stamp must move on by 1200 s only; setting
    // it to now would lose the 250 s.
    store()->setIntegerForKey("tilibuzu", now - 1200 - 250);
    UserData* user = load();
    user->huifuTili();
    // One second later only 251 s are waiting, so the second call must not credit the same two
    // periods again.
    now += 1;
    user->huifuTili();
    EXPECT_EQ(user->getTili(), 12);
    // The part of a period already waited is kept.
    EXPECT_EQ(storedInt("tilibuzu"), now - 1 - 250);
    // 251 + 349 reaches exactly 600 s, which credits the next point.
    now += 349;
    user->huifuTili();
    EXPECT_EQ(user->getTili(), 13);
    // A clock set back a day credits nothing and restarts the period.
    now -= 86400;
    // The stamp now lies in the future. Were it kept, regrowth would stand still for a whole day;
    // moved to now, the next point comes after 600 s.
    user->huifuTili();
    EXPECT_EQ(user->getTili(), 13);
    EXPECT_EQ(storedInt("tilibuzu"), now);
    now += 600;
    user->huifuTili();
    EXPECT_EQ(user->getTili(), 14);
}

TEST_F(UserDataEconomyTest, PropsUtensilsAndIngredients)
{
    UserData* user = load();
    // Prop 2 starts at 1, so taking 5 stops at 0. Prop ids run from 0 to 7, and an id outside them
    // writes no key.
    user->addDaoju(2, -5);
    EXPECT_EQ(user->getDaoju(2), 0);
    EXPECT_EQ(storedInt("daoju2_num"), 0);
    user->addDaoju(8, 3);
    user->addDaoju(-1, 3);
    EXPECT_FALSE(stored("daoju8_num"));
    user->addChuju(4, 6);
    EXPECT_EQ(storedInt("chuju4_level"), 6);
    // Utensil ids run from 0 to 14, so 15 is the first one refused.
    user->addChuju(15, 1);
    EXPECT_FALSE(stored("chuju15_level"));
    // Ingredient counts have no floor at 0, unlike props, and the negative number is stored as it
    // is. Ids end at 12.
    user->addShicai(12, -1000);
    EXPECT_EQ(storedInt("shicai12"), user->getCailiaoList()[12].num);
    EXPECT_LT(user->getCailiaoList()[12].num, 0);
    user->addShicai(13, 1);
    EXPECT_FALSE(stored("shicai13"));
    struct Stage {
        int level;
        int stage;
    };
    // The stage changes at levels 1, 5, 10 and 15, and both sides of the later steps are tried.
    // The level is set straight in the list, since addChuju only adds to it.
    for (const Stage& s : {Stage{-2, 0}, Stage{0, 0}, Stage{1, 1}, Stage{4, 1}, Stage{5, 2}, Stage{9, 2}, Stage{10, 3},
             Stage{14, 3}, Stage{15, 4}, Stage{40, 4}}) {
        user->getChujuList()[7].level = s.level;
        EXPECT_EQ(user->getChujuJieduan(7), s.stage) << "level " << s.level;
    }
    EXPECT_EQ(user->getChujuJieduan(15), 0);
}

TEST_F(UserDataEconomyTest, ARentedDecorationRunsOutAndLeavesItsSlot)
{
    UserData* user = load();
    const int id = 2009;
    const int slot = user->getZhuangshi(id).type;
    // For a decoration the reward amount is in days: 2 × 86400 = 172800 s. A start of 1 means
    // owned but not yet running, so the whole time still remains.
    user->addJiangli(id, 2);
    EXPECT_EQ(user->getZhuangshi(id).secs, 172800);
    EXPECT_EQ(user->getZhuangshi(id).start, 1);
    EXPECT_EQ(user->getZhuangshiShengyu(id), 172800.0f);
    user->setZhuangshiZhuangtai(slot, id);
    user->startZhuangshiShijian(id);
    // Decoration keys use the id less 2000: hqzssj9 holds the start of 2009 and zhuangshi9 its
    // seconds. Starting replaces the 1 with the server time.
    EXPECT_EQ(storedInt("hqzssj9"), user->serverTime);
    user->serverTime += 172799;
    // Expiry is worked out in the rebuild, not by time alone. One second before the end the
    // decoration keeps its place; at exactly 172800 s it is taken out of its slot, its seconds
    // become 0 and its start becomes 2, the mark for expired. It stays in the owned list.
    user->rebuildYongyouZhuangshi();
    EXPECT_EQ(user->getZhuangshi(id).placed, 1);
    EXPECT_EQ(user->getZhuangshiShengyu(id), 1.0f);
    user->serverTime += 1;
    user->rebuildYongyouZhuangshi();
    EXPECT_EQ(user->getZhuangshiZhuangtai(slot), 0);
    EXPECT_EQ(user->getZhuangshi(id).placed, 0);
    EXPECT_EQ(storedInt("zhuangshi9"), 0);
    EXPECT_EQ(storedInt("hqzssj9"), 2);
    ASSERT_EQ(user->getYongyouZhuangshi().size(), 1u);
    EXPECT_TRUE(user->isZhuangshiGuoqi(id));
    // More time makes it acquired again, with only the new time.
    user->addZhuangshiShijian(id, 3600.9f);
    EXPECT_EQ(user->getZhuangshi(id).start, 1);
    EXPECT_EQ(user->getZhuangshi(id).secs, 3600);
    EXPECT_FALSE(user->isZhuangshiGuoqi(id));
    // The negative amount is taken off the stored 3600 s, leaving 3500, and the start goes to 0.
    user->setZhuangshiShijian(id, -100);
    EXPECT_EQ(user->getZhuangshi(id).start, 0);
    EXPECT_EQ(storedInt("zhuangshi9"), 3500);
}

TEST_F(UserDataEconomyTest, OwnedDecorationsComeUnstartedFirstThenByStartThenExpired)
{
    UserData* user = load();
    user->serverTime = 1000000;
    // Started at different times, one never started, one expired, one not owned.
    const std::vector<std::pair<int, int>> starts = {{2003, 999000}, {2010, 2}, {2004, 1}, {2002, 998000}, {2020, 2},
        {2005, 999500}};
    for (const auto& [id, start] : starts) {
        user->getZhuangshi(id).start = start;
        // 100000 s is far longer than the 2000 s the oldest start lies back, so the rebuild
        // expires none of the running ones and only the order is tested.
        user->getZhuangshi(id).secs = 100000;
    }
    user->rebuildYongyouZhuangshi();
    std::vector<int> order;
    for (const zhuangshiData& d : user->getYongyouZhuangshi()) {
        order.push_back(d.id);
    }
    // 2004 has start 1 and comes first, the running ones follow from 998000 to 999500, and the two
    // with start 2 come last. A plain sort by start would put those two right after 2004.
    EXPECT_EQ(order, (std::vector<int>{2004, 2002, 2003, 2005, 2010, 2020}));
}

TEST_F(UserDataEconomyTest, ThePlacedDecorationGivesItsQualityAsBonus)
{
    UserData* user = load();
    EXPECT_EQ(user->getZhuangshiJiacheng(3), 0);
    user->setZhuangshiZhuangtai(3, 2020);
    EXPECT_EQ(user->getZhuangshiJiacheng(3), 4);
    // 7 names no decoration, so the slot gives no bonus, just as an empty one does.
    user->setZhuangshiZhuangtai(3, 7);
    EXPECT_EQ(user->getZhuangshiJiacheng(3), 0);
}

TEST_F(UserDataEconomyTest, RaisingTheVipLevelAddsTheGrowthOfTheAllowances)
{
    writeVipRows();
    UserData* user = load();
    // The difference between the old and the new level's row is added. From level 0 to 2 that is
    // the whole of row 2: viptq_5 gives 5 to djgmsxid_5 and viptq_1 gives 3 to djgmsxid_9.
    user->setVipLevel(2);
    EXPECT_EQ(storedInt("djgmsxid_5"), 5);
    EXPECT_EQ(storedInt("djgmsxid_9"), 3);
    EXPECT_EQ(storedInt("lingquVIP_1"), 1);
    EXPECT_EQ(storedInt("lingquVIP_2"), 1);
    EXPECT_FALSE(stored("lingquVIP_3"));
    // A 2 here must survive the next raise; only levels newly reached get their lingquVIP key set
    // to 1.
    store()->setIntegerForKey("lingquVIP_1", 2);
    user->setVipLevel(3);
    EXPECT_EQ(storedInt("djgmsxid_5"), 5 + 4);
    EXPECT_EQ(storedInt("djgmsxid_9"), 3 + 1);
    EXPECT_EQ(storedInt("lingquVIP_1"), 2);
    // Going down stores the lower level but takes no allowance back.
    user->setVipLevel(1);
    EXPECT_EQ(storedInt("djgmsxid_5"), 9);
    EXPECT_EQ(storedInt("vip_level"), 1);
    // A level above the last row is held to that row, here 3.
    user->setVipLevel(9);
    EXPECT_EQ(user->getVipLevel(), 3);
}

// VIP experience the server booked (a reply's "booked" points) raises the level.
TEST_F(UserDataEconomyTest, VipExperienceRaisesTheLevelButNeverLowersIt)
{
    writeVipRows();
    UserData* user = load();
    // Wraps the points in a reply of the shape takeBooked reads. They are an increase, not a new
    // total: 99, 1 and 5000 add up to 5100.
    const auto book = [user](int points) {
        const NetReply reply("user/qitiandenglu.lua",
            R"({"result":[{"status":1,"booked":{"gamedata":{"jileivipzuanshi":)" + std::to_string(points) + "}}}]}");
        return user->takeBooked(reply.first());
    };
    EXPECT_TRUE(book(99));
    EXPECT_EQ(user->getVipLevel(), 0);
    // The level changes on reaching the threshold itself: 99 is still level 0, 100 is level 1.
    book(1);
    EXPECT_EQ(user->getVipLevel(), 1);
    book(5000);
    EXPECT_EQ(user->getVipLevel(), 3);
    EXPECT_EQ(storedInt("jileivipzuanshi"), 5100);
    // A level the server granted stays when a small purchase comes in.
    user->setVipLevel(0);
    store()->setIntegerForKey("jileivipzuanshi", 0);
    user->setVipLevel(3);
    // 150 points alone would reach only level 1, so taking the level from the points would drop
    // the player from 3.
    book(150);
    EXPECT_EQ(user->getVipLevel(), 3);
    EXPECT_EQ(storedInt("jileivipzuanshi"), 150);
}

TEST_F(UserDataEconomyTest, TheDailyResetRunsOncePerServerDay)
{
    writeVipRows();
    store()->setIntegerForKey("vip_level", 2);
    UserData* user = load();
    // The reset puts the counters at a base plus the level 2 allowance: 3 + 3 for djgmsxid_9 and 2
    // + 5 for djgmsxid_5.
    user->dailyReset();
    EXPECT_EQ(storedInt("days"), 60);
    EXPECT_EQ(storedInt("djgmsxid_9"), 3 + 3);
    EXPECT_EQ(storedInt("djgmsxid_5"), 2 + 5);
    // The zero shows whether a reset ran: a second one on the same day would bring back the 6.
    store()->setIntegerForKey("djgmsxid_9", 0);
    user->dailyReset();
    EXPECT_EQ(storedInt("djgmsxid_9"), 0);
    user->serverTime += 86400;
    user->dailyReset();
    EXPECT_EQ(storedInt("days"), 61);
    EXPECT_EQ(storedInt("djgmsxid_9"), 6);
    // The first day of the year on a fresh store resets too.
    hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("days");
    store()->setIntegerForKey("djgmsxid_9", 0);
    // The first second of a year in UTC. With no stored day to compare with, the missing key must
    // not pass for a reset already done today.
    user->serverTime = 1704067200;
    user->dailyReset();
    EXPECT_EQ(storedInt("djgmsxid_9"), 6);
}

TEST_F(UserDataEconomyTest, RewardCodes)
{
    UserData* user = load();
    settingstest::LogCapture log;
    // The code chooses the kind of reward: 1 and 7 add to those props, which start at 1, 9 gives
    // coins, 10 gives diamonds on top of the starting 10, and ids from 2001 to 2033 give
    // decoration days. 8 lies past the last prop and must not create a prop key.
    user->addJiangli(1, 2);
    user->addJiangli(7, 10);
    user->addJiangli(8, 5);
    user->addJiangli(9, 120);
    user->addJiangli(10, 3);
    user->addJiangli(11, 4);
    user->addJiangli(0, 4);
    user->addJiangli(2033, 1);
    user->addJiangli(2034, 1);
    user->addJiangli(6000, 1);
    EXPECT_EQ(user->getDaoju(1), 3);
    EXPECT_EQ(user->getDaoju(7), 11);
    EXPECT_FALSE(stored("daoju8_num"));
    EXPECT_EQ(user->getJinbi(), 120);
    EXPECT_EQ(user->getZuanshi(), 13);
    EXPECT_EQ(user->getZhuangshi(2033).secs, 86400);
    EXPECT_TRUE(log.contains("reward 2034 names no decoration"));
}

TEST_F(UserDataEconomyTest, StarsAndTheHighestLevel)
{
    UserData* user = load();
    for (int level = 0; level <= 6; ++level) {
        user->setGuankaXing(level, level % 4);
    }
    // Levels 0 to 6 hold 0, 1, 2, 3, 0, 1, 2 stars. With 5 as the highest level only those below
    // it count, so the stars of 5 and 6 stay out of the sum of 6.
    user->setGuankaTh(5);
    EXPECT_EQ(user->getAllStars(), 0 + 1 + 2 + 3 + 0);
    EXPECT_EQ(user->getAllStarsValue(), 6);
    EXPECT_EQ(storedInt("guanka_3"), 3);
    // Setting stars overwrites: a worse result replaces the 3, so a caller wanting the best one
    // must compare first.
    user->setGuankaXing(3, 1);
    EXPECT_EQ(storedInt("guanka_3"), 1);
    user->setGuankaXing(250, 3);
    EXPECT_FALSE(stored("guanka_250"));
    user->setGuankaTh(101);
    EXPECT_EQ(storedInt("guanka_th"), 100);
}

TEST_F(UserDataEconomyTest, GuestIntervalsStepByTenthsOfTheRange)
{
    UserData* user = load();
    struct Case {
        std::vector<float> range;
        int draw;
        float expected;
    };
    // The draw is taken modulo the number of tenths in the range, and the upper end is never
    // reached: 3 to 5 has 20 steps, so 19 gives 4.9 and 20 starts over at 3.0. An equal or
    // reversed range has no steps and gives its first value, which avoids a modulo by zero. An
    // empty range gives 5.
    const Case cases[] = {
        {{0.3f, 0.5f}, 0, 0.3f},
        {{0.3f, 0.5f}, 1, 0.4f},
        {{0.3f, 0.5f}, 2, 0.3f},
        {{3.0f, 5.0f}, 19, 4.9f},
        {{3.0f, 5.0f}, 20, 3.0f},
        {{4.0f, 4.0f}, 7, 4.0f},
        {{6.0f, 4.0f}, 7, 6.0f},
        {{2.5f}, 7, 2.5f},
        {{}, 7, 5.0f},
    };
    for (const Case& c : cases) {
        int draw = c.draw;
        user->setRandomSource([draw] { return draw; });
        user->setGukeJiange(c.range);
        EXPECT_NEAR(user->getGukeJiange(), c.expected, 1e-5) << "draw " << c.draw;
    }
}

TEST_F(UserDataEconomyTest, TheClosingTimerCountsDownOnTheDeviceClock)
{
    UserData* user = load();
    EXPECT_EQ(user->getDayang(), 0);
    user->setDayang(100, now - 30);
    EXPECT_EQ(user->getDayang(), 70);
    now += 200;
    EXPECT_EQ(user->getDayang(), 0);
    user->setDayang(0, 0);
    // The default is true, so a false answer proves that the key was written.
    EXPECT_FALSE(store()->getBoolForKey("dayang_is", true));
    EXPECT_EQ(user->getDayang(), 0);
}

TEST_F(UserDataEconomyTest, TimeTexts)
{
    UserData* user = load();
    EXPECT_EQ(user->getTimeString(0), "00:00");
    // Hours appear only from 3600 s on, without a leading zero, and do not roll over into days:
    // 90061 s is 25:01:01. Negative time shows as zero.
    EXPECT_EQ(user->getTimeString(3599), "59:59");
    EXPECT_EQ(user->getTimeString(3600), "1:00:00");
    EXPECT_EQ(user->getTimeString(90061), "25:01:01");
    EXPECT_EQ(user->getTimeString(-5), "00:00");
    // nowdaytime is the seconds since the day began, so 61 s remain until tomorrow.
    user->nowdaytime = 86400 - 61;
    EXPECT_EQ(user->getMingriShijianStr(), "01:01");
}

TEST_F(UserDataEconomyTest, GardenPricesFollowTheGardenLevels)
{
    // A row asks coins or diamonds; the other price is 0, written as the bundle writes it.
    tables.write("shoucaishu", R"(<RECORD id="1" shicai3="20" jinbi="600" zuanshi="0"/>
        <RECORD id="2" shicai3="25" jinbi="0" zuanshi="30"/>)");
    tables.write("shoucaisudu", R"(<RECORD id="1" shicai3="600" jinbi="800" zuanshi="0"/>
        <RECORD id="3" shicai3="500" jinbi="900" zuanshi="0"/>)");
    UserData* user = load();
    user->zhuangyuanNumLevel = 2;
    // The speed table has rows 1 and 3 only, so level 3 must be found by its id and not by its
    // position. Capacity and speed have separate levels and separate prices.
    user->zhuangyuanSuduLevel = 3;
    user->updateZhuangyuanCost();
    EXPECT_EQ(user->zhuangyuanList[3].capacity, 25);
    EXPECT_EQ(user->zhuangyuanList[3].interval, 500);
    // No row has a column for ingredient 4, which reads as capacity 0.
    EXPECT_EQ(user->zhuangyuanList[4].capacity, 0);
    EXPECT_EQ(user->getNumShengjiJinbi(), 0);
    EXPECT_EQ(user->getNumShengjiZuanshi(), 30);
    EXPECT_EQ(user->getSuduShengjiJinbi(), 900);
    EXPECT_EQ(user->getSuduShengjiZuanshi(), 0);
}

// A garden price cell that holds no price (missing, empty, words) is no free upgrade:
// the upgrade has no price, logged, and the garden does not ask for it.
TEST_F(UserDataEconomyTest, AGardenUpgradeWithoutAReadablePriceHasNone)
{
    tables.write("shoucaishu", R"(<RECORD id="1" shicai3="20" jinbi="" zuanshi="0"/>)");
    tables.write("shoucaisudu", R"(<RECORD id="1" shicai3="600" jinbi="0" zuanshi="lots"/>)");
    // The capture starts before load(), so messages from loading as well as from the price update
    // are caught.
    testsupport::LogCapture log;
    UserData* user = load();
    user->zhuangyuanNumLevel = 1;
    user->zhuangyuanSuduLevel = 1;
    user->updateZhuangyuanCost();
    EXPECT_EQ(user->getNumShengjiJinbi(), SXml::kNoPrice);
    EXPECT_EQ(user->getNumShengjiZuanshi(), 0);
    EXPECT_EQ(user->getSuduShengjiJinbi(), 0);
    EXPECT_EQ(user->getSuduShengjiZuanshi(), SXml::kNoPrice);
    EXPECT_TRUE(log.contains("shoucaishu.xml, row 1, column jinbi: \"\" is no price (a whole number from 0 to "
                             "10000000); it is not sold"));
    EXPECT_TRUE(log.contains("shoucaisudu.xml, row 1, column zuanshi: \"lots\" is no price (a whole number from 0 "
                             "to 10000000); it is not sold"));
}

} // namespace

namespace {

// Writes a raw row into the settings database, as an editor or a damaged file may leave it.
void plantRaw(const std::string& key, int kind, const std::string& valueSql)
{
    // A connection of its own goes around the store's setters, which could not write such values.
    // The key and valueSql are pasted into the statement unescaped, so pass plain literals, and
    // give text its own SQL quotes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(hostkit::KeyValueDefaults::standardDefaults()->path().c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO defaults (key, kind, value) VALUES ('" + key + "', "
        + std::to_string(kind) + ", " + valueSql + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Absurd stored values never reach the player state: each is held to its range with a
// log line and written back, so the next start reads a sane store.
TEST_F(UserDataEconomyTest, AbsurdStoredValuesAreHeldToTheirRangesAndLogged)
{
    store()->setIntegerForKey("guanka_th", 100000);
    store()->setIntegerForKey("jinbi", -50);
    store()->setIntegerForKey("guanka_4", 9);
    store()->setIntegerForKey("daoju2_num", -1);
    // Text in a number's place is read by its leading number, here -7, which is then held to 0.
    store()->setStringForKey("tili", "-7 hearts");
    // The largest 64-bit number does not fit the int of setIntegerForKey, so it has to be planted
    // raw. It must come out as INT_MAX, not cut down to its low bits.
    plantRaw("zuanshi", 1, "9223372036854775807");
    testsupport::LogCapture log;
    UserData* user = load();
    EXPECT_EQ(user->getGuankaTh(), UserData::kMaxLevel);
    EXPECT_EQ(user->getJinbi(), 0);
    EXPECT_EQ(user->getZuanshi(), INT_MAX);
    EXPECT_EQ(user->getDaoju(2), 0);
    EXPECT_EQ(user->tili, 0);
    EXPECT_EQ(storedInt("guanka_4"), 3);
    EXPECT_TRUE(log.contains("settings store: guanka_th holds 100000, outside 1..100; it is held to 100"));
    EXPECT_TRUE(log.contains("settings store: jinbi holds -50, outside 0..2147483647; it is held to 0"));
    EXPECT_TRUE(log.contains("settings store: zuanshi holds 9223372036854775807, outside 0..2147483647"));
    EXPECT_TRUE(log.contains("settings store: guanka_4 holds 9, outside 0..3; it is held to 3"));
    EXPECT_TRUE(log.contains("settings store: tili holds -7"));
    EXPECT_EQ(storedInt("zuanshi"), INT_MAX);

    // Written back: the next start has nothing to hold.
    testsupport::LogCapture again;
    load();
    EXPECT_FALSE(again.contains("settings store:"));
}

} // namespace
