/*
 * Checks how UserData is built from the settings store and the XML tables, and how its values get
 * back into the store. load() combines three sources: starting values for absent keys, stored
 * values held to their ranges, and table rows for ingredients, garden, gifts, chests and VIP
 * levels. Other tests follow the way back: setters that write at once, the count of changed
 * values, and initXinShou, which returns a used player to the start. Most tests fill the store
 * before load() and read the result through getters and raw keys.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/game/player/UserDataTestSupport.h"

namespace {

using gamedatatest::ScriptedRandom;

class UserDataModelTest : public userdatatest::UserDataTest {};

TEST_F(UserDataModelTest, AFreshStoreGivesTheStartingValues)
{
    // The scripted draw has to be in place before load(), which uses it for the avatar: draw 4
    // gives avatar 5, as avatars count from 1 to 12.
    ScriptedRandom random({4});
    UserData* user = load();
    EXPECT_EQ(user->getTili(), 30);
    EXPECT_EQ(user->getJinbi(), 0);
    EXPECT_EQ(user->getZuanshi(), 10);
    std::vector<int> props;
    for (const daojuData& prop : user->getDaojuList()) {
        props.push_back(prop.num);
    }
    EXPECT_EQ(props, (std::vector<int>{1, 1, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(user->getGuankaTh(), 1);
    EXPECT_EQ(user->getDangqianGuanka(), 1);
    EXPECT_EQ(user->getVipLevel(), 0);
    EXPECT_EQ(user->getTouXiang(), 5);
    const SXml* words = SXmlManage::getInstance()->getXml("xml/words.xml");
    EXPECT_EQ(user->getName(), words->getCString("yonghumorenmingzi", "name", "?"));
    EXPECT_EQ(user->getChuju(14), 0);
    EXPECT_EQ(user->getZhufutime(), -1);
    EXPECT_TRUE(user->getIsLianwang());
    // Until a server time is known, the device clock stands in for it.
    EXPECT_EQ(user->serverTime, now);
    EXPECT_EQ(user->everydayType, now / 86400 % 3);
    EXPECT_EQ(user->getShenmiJiange(), 10800);
    // The device id is drawn once and kept.
    EXPECT_GT(user->getUuid(), 0);
    EXPECT_EQ(storedInt("uuid"), user->getUuid());
    // Starting values are only assumed, not written: a fresh load leaves the tili key absent,
    // while the device id above is stored.
    EXPECT_FALSE(stored("tili"));
}

// Each change of a value is counted with it (a copy and its original are told apart by
// the count); a value set again unchanged writes nothing and counts nothing.
TEST_F(UserDataModelTest, EachChangedValueIsCountedOnce)
{
    UserData* user = load();
    // Taken after load(), because loading a fresh store writes values of its own, such as the
    // device id.
    const int before = store()->getIntegerForKey(PlayerLedger::kWritesKey, 0);
    user->addJinbi(40);
    user->addJinbi(0);
    user->setTouXiang(user->getTouXiang());
    EXPECT_EQ(store()->getIntegerForKey(PlayerLedger::kWritesKey, 0), before + 1);
    EXPECT_EQ(load()->getJinbi(), 40);
}

TEST_F(UserDataModelTest, TheTablesFillIngredientsGardenGiftsChestsAndVipRows)
{
    UserData* user = load();
    const SXml* capacity = SXmlManage::getInstance()->getXml("xml/shoucaishu.xml");
    const SXml* speed = SXmlManage::getInstance()->getXml("xml/shoucaisudu.xml");
    ASSERT_EQ(user->getCailiaoList().size(), 13u);
    for (const cailiaoData& ingredient : user->getCailiaoList()) {
        SCOPED_TRACE(ingredient.id);
        // Ingredients 1 and 2 are the soup bases and start at 100 whatever the table says. The
        // others start with the capacity of garden row 1.
        const int expected = ingredient.id == 1 || ingredient.id == 2
            ? 100
            : capacity->getInt(1, "shicai" + std::to_string(ingredient.id), 0);
        EXPECT_EQ(ingredient.num, expected);
        const zhuangyuanData& plot = user->zhuangyuanList[static_cast<size_t>(ingredient.id)];
        EXPECT_EQ(plot.capacity, capacity->getInt(1, "shicai" + std::to_string(ingredient.id), 0));
        EXPECT_EQ(plot.interval, speed->getInt(1, "shicai" + std::to_string(ingredient.id), 0));
        EXPECT_EQ(plot.num, 0);
    }
    // The loop reads missing cells as 0 on both sides, so it would also pass with empty tables;
    // this makes sure that real numbers were compared.
    EXPECT_GT(user->getCailiaoList()[3].num, 0);
    // The default of -1 makes a missing price cell fail here instead of matching a 0.
    EXPECT_EQ(user->getNumShengjiJinbi(), capacity->getInt(1, "jinbi", -1));
    EXPECT_EQ(user->getSuduShengjiJinbi(), speed->getInt(1, "jinbi", -1));
    ASSERT_EQ(user->vipList.size(), 5u);
    for (size_t i = 0; i < user->vipList.size(); ++i) {
        EXPECT_EQ(user->vipList[i].viplevel, static_cast<int>(i) + 1);
    }
    EXPECT_FLOAT_EQ(user->vipList[0].viptq_2, 1.1f);
    ASSERT_FALSE(user->everydaypayList.empty());
    EXPECT_FALSE(user->everydaypayList[0].content.empty());
    ASSERT_FALSE(user->ditubaoxiangList.empty());
    EXPECT_EQ(user->ditubaoxiangList[0].id, 1);
    ASSERT_EQ(user->getZhuangshiList().size(), 33u);
    EXPECT_EQ(user->getZhuangshiList().front().id, 2001);
    EXPECT_EQ(user->getZhuangshiList().front().type, 1);
}

TEST_F(UserDataModelTest, StoredValuesWinOverDefaultsButTheSoupBasesAreAlwaysAHundred)
{
    store()->setIntegerForKey("tili", 12);
    store()->setIntegerForKey("jinbi", 777);
    store()->setIntegerForKey("guanka_th", 14);
    store()->setIntegerForKey("guanka_13", 3);
    store()->setIntegerForKey("daoju3_num", 4);
    // The stored 5 for a soup base is ignored and gives 100, while the 6 of an ordinary ingredient
    // is kept.
    store()->setIntegerForKey("shicai1", 5);
    store()->setIntegerForKey("shicai5", 6);
    store()->setIntegerForKey("UserTouXiang", 9);
    store()->setIntegerForKey("uuid", 4242);
    store()->setStringForKey("user_name", "老王");
    store()->setBoolForKey("isyinliaoyindao", true);
    // Chest keys count from 1 and the list from 0, so baoxiang_2zt is read into
    // ditubaoxiangList[1].
    store()->setIntegerForKey("baoxiang_2zt", 2);
    store()->setIntegerForKey("yinliaoshiyong_num", 5);
    UserData* user = load();
    EXPECT_EQ(user->getYinliaoShiyongNum(), 5);
    EXPECT_EQ(user->getTili(), 12);
    EXPECT_EQ(user->jinbi, 777);
    EXPECT_EQ(user->getGuankaTh(), 14);
    // The current level is not set here; it starts at the highest open one.
    EXPECT_EQ(user->getDangqianGuanka(), 14);
    EXPECT_EQ(user->getGuankaXing(13), 3);
    EXPECT_EQ(user->getDaoju(3), 4);
    EXPECT_EQ(user->getCailiaoList()[1].num, 100);
    EXPECT_EQ(user->getCailiaoList()[5].num, 6);
    EXPECT_EQ(user->getTouXiang(), 9);
    EXPECT_EQ(user->getUuid(), 4242);
    EXPECT_EQ(user->getName(), "老王");
    EXPECT_TRUE(user->getIsYinliaoYindao());
    EXPECT_EQ(user->ditubaoxiangList[1].state, 2);
}

TEST_F(UserDataModelTest, OutOfRangeStoredValuesAreHeldToTheirRanges)
{
    store()->setIntegerForKey("guanka_th", 500);
    store()->setIntegerForKey("UserTouXiang", 40);
    store()->setIntegerForKey("tili", -8);
    UserData* user = load();
    EXPECT_EQ(user->getGuankaTh(), 100);
    EXPECT_EQ(user->getTouXiang(), 12);
    EXPECT_EQ(user->getTili(), 0);
    // The setter holds its value to 1..12 as loading does, so 0 is stored as 1.
    user->setTouXiang(0);
    EXPECT_EQ(storedInt("UserTouXiang"), 1);
    user->setTouXiang(7);
    EXPECT_EQ(storedInt("UserTouXiang"), 7);
}

// A level is open whenever the level before it holds stars: a store whose counter lags
// behind its stars (as an older rollback left some) opens them at load, logged.
TEST_F(UserDataModelTest, ALevelCounterBehindItsStarsIsMendedAtLoad)
{
    struct Case {
        const char* name;
        int counter;
        std::vector<std::pair<int, int>> stars; // level, stars
        int open;
    };
    // Opening goes on from the counter as long as the level reached holds stars. With counter 2
    // and stars on 1 to 3 it ends at 4. In the gap case level 2 opens 3, but 3 has no stars, so
    // those on 4 change nothing. Level 100 has no successor and the counter stops there.
    const std::vector<Case> cases = {
        {"in step", 3, {{1, 3}, {2, 1}}, 3},
        {"the highest open level holds stars", 2, {{1, 3}, {2, 3}}, 3},
        {"two levels beyond it", 2, {{1, 3}, {2, 3}, {3, 1}}, 4},
        {"a gap stops the opening", 2, {{2, 2}, {4, 3}}, 3},
        {"the last level stays the last", 99, {{99, 2}, {100, 3}}, 100},
        {"the last level won", 100, {{99, 2}, {100, 3}}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so stars left by the case before would open further levels.
        for (int level = 1; level <= UserData::kMaxLevel; ++level) {
            hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("guanka_" + std::to_string(level));
        }
        store()->setIntegerForKey("guanka_th", c.counter);
        for (const auto& [level, stars] : c.stars) {
            store()->setIntegerForKey("guanka_" + std::to_string(level), stars);
        }
        testsupport::LogCapture log;
        UserData* user = load();
        EXPECT_EQ(user->getGuankaTh(), c.open);
        EXPECT_EQ(user->getDangqianGuanka(), c.open);
        EXPECT_EQ(storedInt("guanka_th"), c.open);
        // The log line appears exactly when the counter was moved; a store in step stays silent.
        EXPECT_EQ(log.contains("levels up to"), c.open != c.counter);
    }
}

TEST_F(UserDataModelTest, EveryInstallDrawsItsOwnDeviceId)
{
    std::set<int> ids;
    for (int install = 0; install < 4; ++install) {
        // Removing the key makes the next load() draw again, as a new install does. Asking only
        // for more than one distinct id lets two draws coincide by chance.
        hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("uuid");
        ids.insert(load()->getUuid());
    }
    EXPECT_GT(ids.size(), 1u);
}

TEST_F(UserDataModelTest, SettersWriteTheirKeysAtOnce)
{
    UserData* user = load();
    user->setUserID(31);
    user->setName("小李");
    user->setIsYinliaoYindao(true);
    user->setYinliaoShiyongNum(3);
    user->setGuankaKaiqiTexiao(12);
    user->setYinDaoNum(4);
    user->setChaping(2);
    user->setIntForKey("music", 0);
    user->setStringForKey("Version", "13");
    store()->setBoolForKey("105", true);
    // Reopens the store, so the checks below find only what the setters had already saved, without
    // any explicit save call.
    settingstest::FreshFolders::restart();
    EXPECT_EQ(storedInt("userID"), 31);
    EXPECT_EQ(store()->getStringForKey("user_name", ""), "小李");
    EXPECT_TRUE(store()->getBoolForKey("isyinliaoyindao", false));
    EXPECT_EQ(storedInt("yinliaoshiyong_num"), 3);
    EXPECT_EQ(user->getGuankaKaiqiTexiao(), 12);
    EXPECT_EQ(storedInt("YinDaoNum"), 4);
    EXPECT_EQ(storedInt("chaping"), 2);
    // The defaults given to the getters differ from the values written, so a lost key cannot pass.
    EXPECT_EQ(user->getIntForKey("music", 1), 0);
    EXPECT_EQ(user->getStringForKey("Version", ""), "13");
    // getBoolById uses the number itself as the key, here "105"; an id never stored reads as
    // false.
    EXPECT_TRUE(user->getBoolById(105));
    EXPECT_FALSE(user->getBoolById(106));
}

TEST_F(UserDataModelTest, TheFirstRunResetPutsBackTheStartingValues)
{
    UserData* user = load();
    // Each value is first moved away from its start, otherwise a reset that skipped one would go
    // unnoticed.
    user->addTili(-20);
    user->addJinbi(500);
    user->addZuanshi(90);
    user->addDaoju(3, 5);
    user->addChuju(6, 4);
    user->addShicai(7, -15);
    user->setZhuangshiZhuangtai(2, 2009);
    user->addJiangli(2009, 2);
    user->setGuankaTh(4);
    user->setGuankaXing(3, 2);
    store()->setIntegerForKey("normalGuide_3", 1);
    user->ditubaoxiangList[0].state = 2;
    user->initXinShou();
    EXPECT_EQ(user->getTili(), 30);
    EXPECT_EQ(storedInt("jinbi"), 0);
    EXPECT_EQ(user->getZuanshi(), 10);
    // Props do not all return to the same number: prop 3 starts at 0 and prop 1 at 1.
    EXPECT_EQ(user->getDaoju(3), 0);
    EXPECT_EQ(user->getDaoju(1), 1);
    EXPECT_EQ(storedInt("chuju6_level"), 0);
    // The ingredient goes back to the capacity in the table's first row, not to 0. The default of
    // -1 keeps a missing cell from matching.
    EXPECT_EQ(storedInt("shicai7"), SXmlManage::getInstance()->getXml("xml/shoucaishu.xml")->getInt(1, "shicai7", -1));
    EXPECT_EQ(storedInt("shicai1"), 100);
    EXPECT_EQ(user->getZhuangshiZhuangtai(2), 0);
    // A decoration is cleared in three places: its slot, its start key and its seconds.
    EXPECT_EQ(storedInt("hqzssj9"), 0);
    EXPECT_EQ(user->getZhuangshi(2009).secs, 0);
    EXPECT_EQ(storedInt("guanka_3"), 0);
    EXPECT_EQ(user->getGuankaTh(), 1);
    EXPECT_EQ(storedInt("normalGuide_3"), 0);
    EXPECT_EQ(storedInt("baoxiang_1zt"), 0);
}

TEST_F(UserDataModelTest, RangesOfPlainGetters)
{
    UserData* user = load();
    // An index outside the lists is answered with 0 instead of being used to read past them.
    EXPECT_EQ(user->getGuankaXing(-1), 0);
    EXPECT_EQ(user->getGuankaXing(200), 0);
    EXPECT_EQ(user->getMeiriLibao(-1), 0);
    EXPECT_EQ(user->getMeiriLibao(99), 0);
    EXPECT_EQ(user->getDaoju(8), 0);
    EXPECT_EQ(user->getChuju(15), 0);
    // An unknown decoration id gives an entry whose id is 0, so callers can test the id before
    // using the rest.
    EXPECT_EQ(user->getZhuangshi(1999).id, 0);
    EXPECT_EQ(user->getZuoweiShu(), 6);
    EXPECT_EQ(user->getDianpuDengji(), 1);
}

} // namespace
