#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "game/net/AccountLogin.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/base/VersionStrings.h"
#include "game/net/WaitOverlay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusingStore.h"
#include "tests/unit/game/player/UserDataTestSupport.h"

namespace {

// The decoded value of one field of a form body; "<none>" when it is missing.
std::string formField(const std::string& body, const std::string& name)
{
    size_t start = 0;
    while (start <= body.size()) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string part = body.substr(start, end - start);
        if (part.compare(0, name.size() + 1, name + "=") == 0) {
            const std::string encoded = part.substr(name.size() + 1);
            int length = 0;
            std::unique_ptr<char, decltype(&curl_free)> decoded(curl_easy_unescape(nullptr, encoded.data(),
                                                                    static_cast<int>(encoded.size()), &length),
                &curl_free);
            return std::string(decoded.get(), static_cast<size_t>(length));
        }
        start = end + 1;
    }
    return "<none>";
}

class UserDataSyncTest : public userdatatest::UserDataTest {
protected:
    void SetUp() override
    {
        user = load();
        user->setUserID(7);
        // The device synced before: what it holds is its base.
        user->snapshotUpload();
        net.clear();
    }

    // The player logs in (not for the first time) and the server answers the data
    // request with reply.
    void logIn(const std::string& reply, bool first = false)
    {
        user->login(first);
        net.answer(net.count() - 1, reply);
        // A new timer starts counting at the next step.
        engine::Director::getInstance()->getScheduler()->update(0.0f);
    }
    // A login whose data changes nothing; the upload runs from then on and the requests
    // so far are forgotten.
    void logInQuietly()
    {
        logIn(R"({"result":[{"status":1,"message":""}]})");
        net.clear();
    }
    static void tick(int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i) {
            engine::Director::getInstance()->getScheduler()->update(1.0f);
        }
    }
    // The upload document of request index.
    std::string uploaded(size_t index) const { return formField(net.body(index), "data"); }

    UserData* user = nullptr;
};

TEST_F(UserDataSyncTest, TheServerTimeStartsTheGameClock)
{
    struct Case {
        const char* name;
        std::string reply; // empty: the request fails
        int state;
        int time;
    };
    const std::vector<Case> cases = {
        {"time and state", R"({"result":[1709300000.7,2]})", 2, 1709300000},
        {"failed request", "", 1, now},
        {"no numbers", R"({"result":["1709300000",2]})", 1, now},
        {"one number", R"({"result":[1709300000]})", 1, now},
        {"beyond the clock", R"({"result":[1e12,2]})", 1, now},
        {"not JSON", "busy", 1, now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("days");
        user = load();
        int clocks = 0;
        int announcements = 0;
        user->setRootHooks({[&] { ++clocks; }, [&] { ++announcements; }, nullptr, nullptr, nullptr});
        ASSERT_EQ(net.paths().back(), "ios/time.lua");
        EXPECT_EQ(net.last()->getRequestType(), engine::network::HttpRequest::Type::GET);
        EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
        now += 5000; // the device clock moved on while the request ran
        if (c.reply.empty()) {
            net.fail(net.count() - 1);
        } else {
            net.answer(net.count() - 1, c.reply);
        }
        EXPECT_EQ(user->getServerState(), c.state);
        EXPECT_EQ(user->serverTime, c.state == 2 ? c.time : now);
        EXPECT_EQ(clocks, c.state == 2 ? 1 : 0);
        EXPECT_EQ(announcements, clocks);
        EXPECT_TRUE(stored("days")); // the daily reset runs either way
    }
}

TEST_F(UserDataSyncTest, WithoutAServerTheGameStartsOnTheDeviceClock)
{
    NetManage::getInstance()->setServerUrl("");
    user = load();
    EXPECT_EQ(net.count(), 0u);
    EXPECT_EQ(user->getServerState(), 1);
    EXPECT_EQ(user->serverTime, now);
    EXPECT_TRUE(stored("days"));
}

TEST_F(UserDataSyncTest, LoginSendsTheNewsThenAsksTheData)
{
    for (const bool first : {false, true}) {
        SCOPED_TRACE(first ? "first login" : "again");
        net.clear();
        user->login(first);
        EXPECT_EQ(net.paths(),
            (std::vector<std::string>{"user/gengxinjiangli.lua", first ? "user/newdata.lua" : "user/data.lua"}));
        EXPECT_EQ(net.body(0), "userID=7&ver=" + getVersionName());
        EXPECT_EQ(net.body(1), "userID=7&uuid=" + std::to_string(user->getUuid()));
        EXPECT_TRUE(WaitOverlay::getInstance()->isShown());
    }
}

TEST_F(UserDataSyncTest, TheLoginDataOverwritesTheStoredValues)
{
    logIn(R"({"result":[{"status":1,"message":"",
        "netdata":{"nowdaytime":3600,"zhucetime":1709200000,"isemail":true,"paystate_1":1,"everydayPay":30,
                   "zhufutime":1709400000,"chouzuanshi_num":2},
        "gamedata":{"vip_level":1,"tili":12,"level":4,"jinbi":900,"zuanshi":55,"touxiang":5,"name":"Mei",
                    "baoxiang2":2,"jileivipzuanshi":120},
        "cailiao":{"3":44},"daoju":{"2":6},"chuju":{"14":9},
        "zhuangshi":{"1":86400,"sj1":1709250000},
        "guanka_xing":{"1":3,"2":2,"3":1,"4":3,"5":3},
        "zhuangyuan":{"zhuanyuan_num_level":2,"zhuanyuan_sudu_level":3,"5":{"num":4,"dtime":30}},
        "shenmi":{"shenmiid":9,"shenmijiange":3600,"1":{"id":11,"isbuy":1},"ss6":{"id":16,"isbuy":0}}}]})");
    EXPECT_EQ(storedInt("jileivipzuanshi"), 120);
    EXPECT_EQ(user->nowdaytime, 3600);
    EXPECT_EQ(user->newPlayerUntil, 1709200000 + UserData::kNewPlayerSeconds);
    EXPECT_TRUE(user->isNewPlayerPeriod);
    EXPECT_TRUE(isEmailFlag);
    EXPECT_EQ(user->getMeiriLibao(0), 1);
    EXPECT_EQ(user->getZhufutime(), 1709400000);
    EXPECT_EQ(user->chouzuanshiNum, 2);
    EXPECT_EQ(user->everydayPay, 30);
    EXPECT_EQ(user->getVipLevel(), 1);
    EXPECT_EQ(user->loadedVipLevel, 1);
    EXPECT_EQ(storedInt("vip_level"), 1);
    EXPECT_EQ(storedInt("lingquVIP_1"), 1);
    EXPECT_EQ(storedInt("tili"), 12);
    EXPECT_EQ(user->getGuankaTh(), 4);
    EXPECT_EQ(user->getDangqianGuanka(), 4);
    EXPECT_EQ(user->getJinbi(), 900);
    EXPECT_EQ(user->getZuanshi(), 55);
    EXPECT_EQ(storedInt("UserTouXiang"), 5);
    EXPECT_EQ(store()->getStringForKey("user_name", ""), "Mei");
    EXPECT_EQ(storedInt("baoxiang_2zt"), 2);
    EXPECT_EQ(storedInt("shicai3"), 44);
    EXPECT_EQ(storedInt("daoju2_num"), 6);
    EXPECT_EQ(storedInt("chuju14_level"), 9);
    EXPECT_EQ(storedInt("zhuangshi2"), 86400);
    EXPECT_EQ(storedInt("hqzssj2"), 1709250000);
    // Stars up to the unlocked level only.
    EXPECT_EQ(storedInt("guanka_4"), 3);
    EXPECT_FALSE(stored("guanka_5"));
    EXPECT_EQ(user->getZhuangyuanNumLevel(), 2);
    EXPECT_EQ(user->getZhuangyuanSuduLevel(), 3);
    EXPECT_EQ(user->zhuangyuanList[5].num, 4);
    EXPECT_EQ(user->zhuangyuanList[5].countdown, 30);
    EXPECT_EQ(user->getShenmiId(), 9);
    EXPECT_EQ(user->getShenmiJiange(), 3600);
    EXPECT_EQ(user->shenmiGoods[0][0].id, 11);
    EXPECT_EQ(user->shenmiGoods[2][5].id, 16);
    // What the server sent is the base: the first tick, run at once, sends only what its
    // copy lacks (the stars' sum, and the VIP pack its VIP level opened).
    EXPECT_TRUE(user->isUploadScheduled());
    ASSERT_EQ(net.paths(),
        (std::vector<std::string>{"user/gengxinjiangli.lua", "user/data.lua", "user/updatedata.lua"}));
    EXPECT_EQ(uploaded(2), R"({"gamedata":{"allstars":6},"shop":{"lingquVIP_1":1}})");
}

// A server that holds no avatar or name of the player (a new account) gets the player's
// own with the first upload, so other players see each one's own avatar.
TEST_F(UserDataSyncTest, AnAvatarAndNameTheServerLacksAreUploaded)
{
    user->setTouXiang(9);
    user->setName("Ada");
    logIn(R"({"result":[{"status":1,"message":"","gamedata":{"jinbi":5}}]})");
    ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
    EXPECT_EQ(uploaded(net.count() - 1), R"({"gamedata":{"touxiang":9,"name":"Ada"}})");

    // Held by the server, they go only when changed.
    SetUp();
    logIn(R"({"result":[{"status":1,"message":"","gamedata":{"touxiang":4,"name":"Bo"}}]})");
    net.clear();
    tick(3);
    EXPECT_EQ(net.count(), 0u);
}

TEST_F(UserDataSyncTest, AFirstLoginResetsBetweenTheServerDataAndTheGameData)
{
    store()->setIntegerForKey("jinbi", 500);
    store()->setIntegerForKey("guanka_th", 6);
    store()->setIntegerForKey("daoju3_num", 4);
    user = load();
    user->setUserID(7);
    store()->setIntegerForKey("jileivipzuanshi", 90);
    logIn(R"({"result":[{"status":1,"message":"","gamedata":{"zuanshi":3}}]})", true);
    EXPECT_EQ(storedInt("jileivipzuanshi"), 0) << "the server holds no VIP experience of the player";
    logIn(R"({"result":[{"status":1,"message":"","gamedata":{"zuanshi":3,"jileivipzuanshi":40}}]})", true);
    EXPECT_EQ(storedInt("jileivipzuanshi"), 40);
    EXPECT_EQ(user->getJinbi(), 0);
    EXPECT_EQ(user->getGuankaTh(), 1);
    EXPECT_EQ(user->getDaoju(3), 0);
    EXPECT_EQ(user->getZuanshi(), 3);
}

// Another player's progress on this device (a switched account, a second device): the
// server's copy over the first-run values, so nothing of the player before stays or is
// uploaded as the new player's.
TEST_F(UserDataSyncTest, AnotherPlayersDataReplacesWhatTheDeviceHeld)
{
    store()->setIntegerForKey("jinbi", 500);
    store()->setIntegerForKey("daoju3_num", 4);
    store()->setIntegerForKey("chuju7_level", 9);
    user = load();
    net.clear();
    user->setUserID(8);
    user->login(false, true);
    net.answer(net.count() - 1,
        R"({"result":[{"status":1,"message":"","gamedata":{"level":20,"jinbi":5000,"zuanshi":300}}]})");
    engine::Director::getInstance()->getScheduler()->update(0.0f);
    EXPECT_EQ(net.paths(), (std::vector<std::string>{"user/gengxinjiangli.lua", "user/data.lua"}));
    EXPECT_EQ(user->getGuankaTh(), 20);
    EXPECT_EQ(user->getJinbi(), 5000);
    EXPECT_EQ(user->getZuanshi(), 300);
    EXPECT_EQ(user->getDaoju(3), 0) << "the player before's props are gone";
    EXPECT_EQ(user->getChuju(7), 0) << "and so are their utensils";
    // Nothing is uploaded: the server already holds this player's values.
    tick(3);
    EXPECT_EQ(net.count(), 2u);
}

TEST_F(UserDataSyncTest, ARefusedOrFailedLoginChangesNothing)
{
    struct Case {
        const char* name;
        std::string reply; // empty: the request fails
    };
    for (const Case& c :
        {Case{"refused", R"({"result":[{"status":0,"message":"no","gamedata":{"jinbi":9}}]})"}, Case{"failed", ""}}) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        user->login(false);
        if (c.reply.empty()) {
            net.fail(net.count() - 1);
        } else {
            net.answer(net.count() - 1, c.reply);
        }
        user->addJinbi(3);
        tick(3);
        EXPECT_EQ(user->getJinbi(), 3);
        EXPECT_FALSE(user->isUploadScheduled());
        EXPECT_FALSE(stored("Version"));
        EXPECT_EQ(net.paths().back(), "user/data.lua");
        EXPECT_TRUE(
            log.contains(c.reply.empty() ? "login data not received" : "login refused by the server (status 0): no"));
        user->addJinbi(-3);
    }
}

// A reply with HTTP 200 that is no answer of the game server (a proxy's page, an empty
// body, a status that is no number) must not make this device's values the server's.
TEST_F(UserDataSyncTest, LoginDataWithoutANumericStatusStartsNoUpload)
{
    const char* const replies[] = {
        R"({"result":[{"message":"","gamedata":{"jinbi":9}}]})",
        "<html><body>Welcome to the hotel network</body></html>",
        "",
        R"({"result":[]})",
        R"({"result":[{"status":"yes","gamedata":{"jinbi":9}}]})",
        R"({"result":[{"status":true}]})",
        R"({"result":[{"status":null}]})",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        testsupport::LogCapture log;
        logIn(reply);
        user->addJinbi(3);
        tick(3);
        EXPECT_EQ(user->getJinbi(), 3);
        EXPECT_FALSE(user->isUploadScheduled());
        EXPECT_FALSE(stored("Version"));
        EXPECT_EQ(net.paths().back(), "user/data.lua");
        EXPECT_TRUE(log.contains("login data without a numeric status"));
        user->addJinbi(-3);
    }
    // The next well-formed login starts them.
    logIn(R"({"result":[{"status":1,"message":""}]})");
    EXPECT_TRUE(user->isUploadScheduled());
}

// A store of an older game (version 12, or any without a base) holds values the server
// may never have seen: they are kept where larger and go up once. With a base nothing
// that did not change goes.
TEST_F(UserDataSyncTest, AStoreWithoutABaseUploadsWhatTheServerLacks)
{
    const struct {
        const char* version;
        bool base;
    } cases[] = {{"12", false}, {"0.9", false}, {"0.9", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.base ? " with a base" : " without a base"));
        store()->setStringForKey("Version", c.version);
        hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("sync_base");
        user = load();
        user->setUserID(7);
        user->setName("Mei");
        if (c.base) {
            user->snapshotUpload();
        }
        net.clear();
        logIn(R"({"result":[{"status":1,"message":""}]})");
        EXPECT_EQ(store()->getStringForKey("Version", ""), getVersionCode());
        if (c.base) {
            EXPECT_EQ(net.count(), 2u);
            continue;
        }
        ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
        const std::string document = uploaded(net.count() - 1);
        for (const char* part : {R"("daoju":{"1":1,"2":1,"4":1,)", R"("cailiao":{"1":100,"2":100,)",
                 R"("gamedata":{"tili":30,"level":1,)", R"("name":"Mei")", R"("zuanshi":10)"}) {
            EXPECT_NE(document.find(part), std::string::npos) << part << " in " << document;
        }
        EXPECT_EQ(document.find(R"("3":0)"), std::string::npos) << document;
        EXPECT_EQ(document.find("chuju"), std::string::npos) << document;
        net.answer(net.count() - 1, R"({"result":[{"status":1,"message":""}]})");
    }
}

TEST_F(UserDataSyncTest, AnUploadCarriesExactlyWhatChanged)
{
    logInQuietly();
    tick(5);
    EXPECT_EQ(net.count(), 0u);

    user->addJinbi(1);
    tick();
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), "user/updatedata.lua");
    EXPECT_EQ(uploaded(0), R"({"gamedata":{"jinbi":1}})");
    EXPECT_EQ(formField(net.body(0), "userID"), "7");
    EXPECT_EQ(formField(net.body(0), "uuid"), std::to_string(user->getUuid()));
    EXPECT_EQ(net.body(0).rfind("userID=7&uuid=", 0), 0u);
    EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
    net.answer(0, R"({"result":[{"status":1,"message":""}]})");

    // Coins and diamonds go as stored, whoever wrote them.
    store()->setIntegerForKey("zuanshi", 77);
    user->addDaoju(5, 2);
    user->addChuju(1, 1);
    user->addShicai(4, -1);
    user->addZhuangshiShijian(2001, 100.0f);
    user->setName("a&b=c");
    user->addTili(-1);
    tick();
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(uploaded(1),
        R"({"daoju":{"5":3},"chuju":{"1":1},"cailiao":{"4":)" + std::to_string(user->getCailiaoList()[4].num)
            + R"(},"zhuangshi":{"0":100,"sj0":1},"gamedata":{"tili":29,"name":"a&b=c","zuanshi":77}})");
}

TEST_F(UserDataSyncTest, StarsOfTheHighestLevelWaitForTheNextLevel)
{
    user->setGuankaTh(3);
    user = load();
    user->setUserID(7);
    user->snapshotUpload();
    net.clear();
    logInQuietly();
    user->setGuankaXing(2, 3);
    user->setGuankaXing(3, 2);
    tick();
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(uploaded(0), R"({"guanka_xing":{"2":3},"gamedata":{"allstars":3}})");
    net.answer(0, R"({"result":[{"status":1}]})");
    user->setGuankaTh(4);
    tick();
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(uploaded(1), R"({"guanka_xing":{"3":2},"gamedata":{"level":4,"allstars":5}})");
}

// The last level opens nothing after it: once won, its stars count and go up at once.
TEST_F(UserDataSyncTest, StarsOfTheLastLevelGoUpOnceWon)
{
    user->setGuankaTh(UserData::kMaxLevel);
    for (int level = 1; level < UserData::kMaxLevel; ++level) {
        user->setGuankaXing(level, 3);
    }
    user = load();
    user->setUserID(7);
    user->snapshotUpload();
    net.clear();
    logInQuietly();
    EXPECT_EQ(user->getAllStars(), 297);
    user->setGuankaXing(UserData::kMaxLevel, 3);
    tick();
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(uploaded(0), R"({"guanka_xing":{"100":3},"gamedata":{"allstars":300}})");
    EXPECT_EQ(user->getAllStars(), 300);
}

TEST_F(UserDataSyncTest, AnUnconfirmedUploadGoesAgain)
{
    logInQuietly();
    user->addJinbi(10);
    tick(3);
    ASSERT_EQ(net.count(), 1u); // one at a time
    net.fail(0);
    tick();
    EXPECT_EQ(net.count(), 1u) << "the first retry waits 2 s";
    tick();
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(net.body(1), net.body(0)) << "the same record: number, values and base";
    net.answer(1, "<html>busy</html>");
    // Earned while the record waits: it goes in the next record, after the answer.
    user->addJinbi(5);
    tick(3);
    EXPECT_EQ(net.count(), 2u) << "the second retry waits 4 s";
    tick();
    ASSERT_EQ(net.count(), 3u);
    EXPECT_EQ(net.body(2), net.body(0));
    net.answer(2, R"({"result":[{"status":1,"isemail":true}]})");
    EXPECT_TRUE(isEmailFlag);
    tick();
    ASSERT_EQ(net.count(), 4u);
    EXPECT_EQ(uploaded(3), R"({"gamedata":{"jinbi":15}})");
    EXPECT_EQ(formField(net.body(3), "base"), R"({"gamedata":{"jinbi":10}})");
    EXPECT_EQ(std::stoi(formField(net.body(3), "seq")), std::stoi(formField(net.body(0), "seq")) + 1);
    net.answer(3, R"({"result":[{"status":1}]})");
    tick(3);
    EXPECT_EQ(net.count(), 4u);
    // A confirmed upload ends the waiting: the next change goes on the next tick, and
    // the doubling starts anew: the next failure waits 2 s, not the 8 s that follow 4 s.
    user->addJinbi(1);
    tick();
    ASSERT_EQ(net.count(), 5u);
    net.fail(4);
    tick();
    EXPECT_EQ(net.count(), 5u);
    tick();
    EXPECT_EQ(net.count(), 6u) << "the first retry after a confirmed upload waits 2 s";
}

TEST_F(UserDataSyncTest, FailedUploadsWaitTwiceAsLongEachTimeUpToAMinute)
{
    logInQuietly();
    user->addJinbi(10);
    tick();
    ASSERT_EQ(net.count(), 1u);
    std::vector<int> waits;
    for (int failure = 0; failure < 7; ++failure) {
        net.fail(net.count() - 1);
        const size_t sent = net.count();
        int seconds = 0;
        while (net.count() == sent && seconds < 200) {
            tick();
            ++seconds;
        }
        waits.push_back(seconds);
    }
    EXPECT_EQ(waits, (std::vector<int>{2, 4, 8, 16, 32, 60, 60}));
    EXPECT_EQ(uploaded(net.count() - 1), R"({"gamedata":{"jinbi":10}})");
}

// The device's base is the server's copy of one login: coins 150, level 3, six of prop 2,
// stars 3 and 2. What changes on either side afterwards meets at the next login or upload.
class LedgerTest : public UserDataSyncTest {
protected:
    // Login data: extra top-level members, then the server's groups.
    static std::string data(const std::string& extra = "", const std::string& gamedata = R"("jinbi":150,"level":3)",
        const std::string& stars = R"("1":3,"2":2)", const std::string& props = R"("2":6)")
    {
        return R"({"result":[{"status":1,"message":"",)" + extra + R"("gamedata":{"touxiang":3,"name":"Mei",)"
            + R"("allstars":5,)" + gamedata + R"(},"daoju":{)" + props + R"(},"guanka_xing":{)" + stars + "}}]}";
    }

    void SetUp() override
    {
        UserDataSyncTest::SetUp();
        logIn(data(R"("serial":4,)"));
        net.clear();
        tick();
        ASSERT_EQ(net.count(), 0u) << "the login's values are the server's";
        EXPECT_EQ(storedInt("sync_user"), 7);
        EXPECT_EQ(storedInt("sync_serial"), 4);
        UserData::RootHooks hooks;
        hooks.showNotice = [this](const std::string& text) { notices.push_back(text); };
        user->setRootHooks(hooks);
    }

    // A new process on the same store, an hour later.
    void restart()
    {
        now += 3600;
        user = load();
        UserData::RootHooks hooks;
        hooks.showNotice = [this](const std::string& text) { notices.push_back(text); };
        user->setRootHooks(hooks);
        net.clear();
    }

    // A form field of request index.
    std::string field(size_t index, const std::string& name) const { return formField(net.body(index), name); }

    std::vector<std::string> notices;
};

// Two devices took turns: the other one won level 3 and earned 250 coins; this one replayed
// level 2 offline for 120 coins and used a prop. Both are kept.
TEST_F(LedgerTest, ChangesOnBothSidesSinceTheBaseAreKept)
{
    user->setIsLianwang(false);
    user->addJinbi(120);
    user->setGuankaXing(2, 3);
    user->addDaoju(2, -1);
    restart();
    logIn(data("", R"("jinbi":400,"level":4)", R"("1":3,"2":2,"3":3)"));
    EXPECT_EQ(user->getJinbi(), 520);
    EXPECT_EQ(user->getGuankaTh(), 4);
    EXPECT_EQ(user->getGuankaXing(2), 3);
    EXPECT_EQ(user->getGuankaXing(3), 3);
    EXPECT_EQ(user->getDaoju(2), 5);
    EXPECT_TRUE(notices.empty());
    // The upload carries this device's changes against the server's copy as their base.
    ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
    const size_t upload = net.count() - 1;
    EXPECT_EQ(uploaded(upload), R"({"daoju":{"2":5},"guanka_xing":{"2":3},"gamedata":{"jinbi":520,"allstars":9}})");
    EXPECT_EQ(field(upload, "base"), R"({"daoju":{"2":6},"guanka_xing":{"2":2},"gamedata":{"jinbi":400,"allstars":5}})");
    EXPECT_EQ(field(upload, "seq"), "1");
    // The server's merged copy is the new base; what changed meanwhile stays on top of it.
    user->addJinbi(7);
    net.answer(upload, R"({"result":[{"status":1,"message":"","serial":6,"seq":1,)"
                       R"("copy":{"gamedata":{"jinbi":530,"level":4,"touxiang":3,"name":"Mei"},"daoju":{"2":5}}}]})");
    EXPECT_EQ(user->getJinbi(), 537);
    EXPECT_EQ(storedInt("sync_serial"), 6);
    tick();
    EXPECT_EQ(uploaded(net.count() - 1), R"({"gamedata":{"jinbi":537}})");
    EXPECT_EQ(field(net.count() - 1, "base"), R"({"gamedata":{"jinbi":530}})");
}

// An upload whose reply never came: the login data says whether the server holds it, so
// its changes count once either way. One it does not hold goes again as it was, and what
// was earned since waits for its answer.
TEST_F(LedgerTest, AnUploadWhoseReplyWasLostCountsOnce)
{
    for (const bool landed : {true, false}) {
        SCOPED_TRACE(landed ? "it landed" : "it never arrived");
        SetUp();
        user->addJinbi(50);
        tick();
        ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
        const std::string record = net.body(net.count() - 1);
        const std::string seq = field(net.count() - 1, "seq");
        restart(); // killed before the reply
        user->addJinbi(5);
        const std::string serverCoins = landed ? "200" : "150";
        logIn(data(R"("applied":)" + (landed ? seq : std::to_string(std::stoi(seq) - 1)) + ",",
            R"("jinbi":)" + serverCoins + R"(,"level":3)"));
        EXPECT_EQ(user->getJinbi(), 205);
        ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
        if (!landed) {
            EXPECT_EQ(net.body(net.count() - 1), record);
            net.answer(net.count() - 1, R"({"result":[{"status":1,"message":"","serial":5,"seq":)" + seq
                    + R"(,"copy":{"gamedata":{"jinbi":200,"touxiang":3,"name":"Mei"}}}]})");
            EXPECT_EQ(user->getJinbi(), 205);
            tick();
        }
        EXPECT_EQ(uploaded(net.count() - 1), R"({"gamedata":{"jinbi":205}})");
        EXPECT_EQ(field(net.count() - 1, "base"), R"({"gamedata":{"jinbi":200}})");
        EXPECT_EQ(std::stoi(field(net.count() - 1, "seq")), std::stoi(seq) + 1);
        EXPECT_TRUE(notices.empty());
        restart();
    }
}

// An older game kept the number and values of its upload but not its form: a login that
// says the server lacks it settles it, and what it carried goes in a new record.
TEST_F(LedgerTest, ARecordKeptWithoutItsFormGoesInANewOne)
{
    user->addJinbi(50);
    tick();
    ASSERT_EQ(net.count(), 1u);
    const int seq = std::stoi(field(0, "seq"));
    store()->setStringForKey("sync_pending_record", "");
    restart();
    logIn(data(R"("applied":)" + std::to_string(seq - 1) + ",", R"("jinbi":150,"level":3)"));
    EXPECT_EQ(user->getJinbi(), 200);
    ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
    EXPECT_EQ(uploaded(net.count() - 1), R"({"gamedata":{"jinbi":200}})");
    EXPECT_EQ(field(net.count() - 1, "seq"), std::to_string(seq + 1));
}

// A booking taken while a record waits for its answer is the server's already: it joins
// the base and what the record leaves the server at, never the record itself, so however
// the record is settled (answered on a retry with a copy taken after the booking or, the
// record having landed before it, the first answer's copy; or found applied or not by the
// next login after a kill) the booking counts once.
TEST_F(LedgerTest, ABookingWhileARecordWaitsCountsOnce)
{
    enum class Settled { Answered, AnsweredAsFirst, LoginApplied, LoginNotApplied };
    for (const Settled settled :
        {Settled::Answered, Settled::AnsweredAsFirst, Settled::LoginApplied, Settled::LoginNotApplied}) {
        SCOPED_TRACE(static_cast<int>(settled));
        // Each case starts from the server's copy of serial 4, which an earlier case's
        // answers would otherwise make older than the device's base.
        store()->setIntegerForKey("sync_serial", -1);
        SetUp();
        const int diamonds = user->getZuanshi();
        user->addJinbi(50);
        tick();
        ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
        const size_t first = net.count() - 1;
        const std::string record = net.body(first);
        const std::string seq = field(first, "seq");
        net.fail(first); // the server applied it; the answer is lost
        const NetReply draw("caipu/mianfeichoujiang.lua",
            std::string(R"({"result":[{"status":1,"booked":{"gamedata":{"zuanshi":5},"daoju":{"2":2}}}]})"));
        ASSERT_TRUE(user->takeBooked(draw.first()));
        EXPECT_EQ(user->getZuanshi(), diamonds + 5);
        EXPECT_EQ(user->getDaoju(2), 8);
        // The server's copy: the record's coins and the booking.
        const std::string server = R"("gamedata":{"jinbi":200,"zuanshi":)" + std::to_string(diamonds + 5)
            + R"(,"touxiang":3,"name":"Mei"},"daoju":{"2":8})";
        if (settled == Settled::Answered || settled == Settled::AnsweredAsFirst) {
            tick(2);
            ASSERT_EQ(net.count(), first + 2);
            EXPECT_EQ(net.body(first + 1), record) << "the booking is not in the record";
            const std::string copy = settled == Settled::Answered
                ? server
                : R"("gamedata":{"jinbi":200,"zuanshi":)" + std::to_string(diamonds)
                    + R"(,"touxiang":3,"name":"Mei"},"daoju":{"2":6})";
            net.answer(first + 1, R"({"result":[{"status":1,"serial":6,"seq":)" + seq + ",\"copy\":{" + copy + "}}]}");
        } else {
            restart();
            const std::string applied = settled == Settled::LoginApplied ? seq : std::to_string(std::stoi(seq) - 1);
            // Not applied: the server holds the booking only.
            const std::string held = settled == Settled::LoginApplied
                ? R"("jinbi":200,"level":3,"zuanshi":)" + std::to_string(diamonds + 5)
                : R"("jinbi":150,"level":3,"zuanshi":)" + std::to_string(diamonds + 5);
            logIn(data(R"("applied":)" + applied + ",", held, R"("1":3,"2":2)", R"("2":8)"));
            if (settled == Settled::LoginNotApplied) {
                ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
                EXPECT_EQ(net.body(net.count() - 1), record) << "the booking is not in the record";
                net.answer(net.count() - 1,
                    R"({"result":[{"status":1,"serial":6,"seq":)" + seq + ",\"copy\":{" + server + "}}]}");
            }
        }
        EXPECT_EQ(user->getJinbi(), 200);
        EXPECT_EQ(user->getZuanshi(), diamonds + 5);
        EXPECT_EQ(user->getDaoju(2), 8);
        const size_t sent = net.count();
        tick(3);
        EXPECT_EQ(net.count(), sent) << "nothing is left to upload: " << uploaded(net.count() - 1);
        restart();
    }
}

// A value the store lost (or never held) stands as it did at the base, so the server's
// copy gives it back instead of a loss counting as this device's change.
TEST_F(LedgerTest, AValueTheStoreLostIsTheServers)
{
    user->setIsLianwang(false);
    user->addJinbi(30);
    hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("guanka_1");
    hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("daoju2_num");
    restart();
    testsupport::LogCapture log;
    logIn(data("", R"("jinbi":150,"level":3)", R"("1":3,"2":2)", R"("2":4)"));
    EXPECT_EQ(user->getGuankaXing(1), 3);
    EXPECT_EQ(user->getDaoju(2), 4);
    EXPECT_EQ(user->getJinbi(), 180);
    EXPECT_TRUE(log.contains("values the store did not hold are taken from the server's copy"));
}

// Stamina regrown while apart is time, not progress: no notice, nothing doubled past the cap.
TEST_F(LedgerTest, RegrownStaminaShowsNoNotice)
{
    user->addTili(-10);
    tick();
    net.answer(net.count() - 1, R"({"result":[{"status":1,"message":"","serial":5,"seq":1,)"
                                R"("copy":{"gamedata":{"tili":20,"touxiang":3,"name":"Mei"}}}]})");
    now += 601 * 10;
    restart();
    user->huifuTili();
    EXPECT_EQ(user->getTili(), 30);
    logIn(data("", R"("jinbi":150,"level":3,"tili":30)"));
    EXPECT_EQ(user->getTili(), 30);
    EXPECT_TRUE(notices.empty());
}

// A paid path's reply books its price on the server: the device takes it into its values
// and its base, so no upload pays it again or gives it back.
TEST_F(LedgerTest, APriceTheServerBookedIsPaidOnce)
{
    const int props = user->getDaoju(4);
    user->addZuanshi(90);
    tick();
    const size_t upload = net.count() - 1;
    // The booking's reply comes while the upload is on its way.
    const NetReply paid("caipu/shenmishuaxin.lua",
        std::string(R"({"result":[{"status":1,"booked":{"gamedata":{"zuanshi":-30},"daoju":{"4":2},"x":{"1":1}}}]})"));
    EXPECT_TRUE(user->takeBooked(paid.first()));
    EXPECT_EQ(user->getZuanshi(), 70);
    EXPECT_EQ(user->getDaoju(4), props + 2);
    net.answer(upload, R"({"result":[{"status":1,"message":"","serial":6,"seq":1,)"
                       R"("copy":{"gamedata":{"zuanshi":70,"touxiang":3,"name":"Mei"},"daoju":{"4":)"
            + std::to_string(props + 2) + "}}}]}");
    EXPECT_EQ(user->getZuanshi(), 70);
    EXPECT_EQ(user->getDaoju(4), props + 2);
    tick(3);
    EXPECT_EQ(net.count(), upload + 1) << "nothing left to send";
    const NetReply none("caipu/shenmishuaxin.lua", std::string(R"({"result":[{"status":1}]})"));
    EXPECT_FALSE(user->takeBooked(none.first()));
}

// A batch the store drops leaves memory as the store holds it, the base and the record
// waiting for its answer included: what goes up next is what a fresh start would send.
TEST_F(LedgerTest, ABatchTheStoreDropsLeavesMemoryAsTheStore)
{
    // This device earned 50 coins over its base of 150.
    const auto earn = [this] {
        user->setIsLianwang(false);
        user->addJinbi(50);
        user->setIsLianwang(true);
    };
    const auto refusingFirstWrite = [](const std::function<void()>& step) {
        testsupport::RefusingStore refusing(1);
        ASSERT_TRUE(refusing.ready());
        step();
    };
    {
        SCOPED_TRACE("a new record");
        earn();
        const int seq = store()->getIntegerForKey("sync_seq", 0);
        refusingFirstWrite([] { tick(); });
        EXPECT_EQ(net.count(), 0u) << "a record the store refused is not sent";
        EXPECT_EQ(store()->getIntegerForKey("sync_seq", 0), seq);
        tick(2);
        ASSERT_EQ(net.count(), 1u);
        EXPECT_EQ(field(0, "seq"), std::to_string(seq + 1));
        EXPECT_EQ(uploaded(0), R"({"gamedata":{"jinbi":200}})");
    }
    {
        SCOPED_TRACE("the upload's answer");
        const std::string record = net.body(0);
        const std::string answer = R"({"result":[{"status":1,"serial":6,"seq":)" + field(0, "seq")
            + R"(,"copy":{"gamedata":{"jinbi":230,"touxiang":3,"name":"Mei"}}}]})";
        refusingFirstWrite([&] { net.answer(0, answer); });
        EXPECT_EQ(user->getJinbi(), 200);
        EXPECT_EQ(storedInt("jinbi"), 200);
        tick();
        EXPECT_EQ(net.count(), 1u) << "an answer the store refused waits as a failed upload does";
        tick();
        ASSERT_EQ(net.count(), 2u);
        EXPECT_EQ(net.body(1), record) << "the record still waits for its answer";
        net.answer(1, answer);
        EXPECT_EQ(user->getJinbi(), 230);
        EXPECT_EQ(storedInt("sync_pending_seq"), 0);
        tick(3);
        EXPECT_EQ(net.count(), 2u);
    }
    {
        SCOPED_TRACE("the login's merge");
        earn(); // 280 over the base of 230
        restart();
        refusingFirstWrite([this] { logIn(data(R"("serial":9,)", R"("jinbi":400,"level":3)")); });
        EXPECT_EQ(user->getJinbi(), 280);
        EXPECT_EQ(storedInt("sync_serial"), 6);
        EXPECT_NE(net.paths().back(), "user/updatedata.lua") << "its record was refused too";
        tick(2);
        ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
        EXPECT_EQ(uploaded(net.count() - 1), R"({"gamedata":{"jinbi":280}})");
        EXPECT_EQ(field(net.count() - 1, "base"), R"({"gamedata":{"jinbi":230}})") << "the base the store holds";
    }
    {
        SCOPED_TRACE("a booking");
        // The record of 280 landed, and the server booked 170 more since.
        const std::string landed = std::to_string(storedInt("sync_pending_seq"));
        restart();
        logIn(data(R"("serial":10,"applied":)" + landed + ",", R"("jinbi":450,"level":3)"));
        EXPECT_EQ(user->getJinbi(), 450);
        net.clear();
        const int diamonds = user->getZuanshi();
        const NetReply draw("caipu/mianfeichoujiang.lua",
            std::string(R"({"result":[{"status":1,"booked":{"gamedata":{"zuanshi":5},"daoju":{"2":2}}}]})"));
        refusingFirstWrite([&] { EXPECT_TRUE(user->takeBooked(draw.first())); });
        EXPECT_EQ(user->getZuanshi(), diamonds);
        EXPECT_EQ(user->getDaoju(2), 6);
        tick(3);
        EXPECT_EQ(net.count(), 0u) << "nothing of the booking is taken back by an upload";
    }
}

// VIP experience is a count of the ledger: points the server booked are in the base (never
// uploaded again), and a base stored before it was (which holds none) takes the store's
// value, which the game kept the server's, so the login gives the server's points once.
TEST_F(LedgerTest, VipExperienceIsACountOfTheLedger)
{
    const NetReply claimed("user/qitiandenglu.lua",
        std::string(R"({"result":[{"status":1,"booked":{"gamedata":{"jileivipzuanshi":30}}}]})"));
    EXPECT_TRUE(user->takeBooked(claimed.first()));
    EXPECT_EQ(storedInt("jileivipzuanshi"), 30);
    tick(3);
    EXPECT_EQ(net.count(), 0u) << "booked points are the server's already";

    // The older store: points the game synced itself, a base without them.
    std::string base = store()->getStringForKey("sync_base", "");
    const size_t member = base.find(R"(,"jileivipzuanshi":30)");
    ASSERT_NE(member, std::string::npos) << base;
    store()->setStringForKey("sync_base", base.erase(member, std::strlen(R"(,"jileivipzuanshi":30)")));
    store()->setIntegerForKey("jileivipzuanshi", 70);
    restart();
    // Meanwhile the server booked 20 more.
    logIn(data("", R"("jinbi":150,"level":3,"jileivipzuanshi":90)"));
    EXPECT_EQ(storedInt("jileivipzuanshi"), 90);
    const size_t asked = net.count();
    tick(3);
    EXPECT_EQ(net.count(), asked) << "nothing to upload";
    // Points earned here and there add.
    const NetReply more("user/qitiandenglu.lua",
        std::string(R"({"result":[{"status":1,"booked":{"gamedata":{"jileivipzuanshi":5}}}]})"));
    user->setIsLianwang(false);
    EXPECT_TRUE(user->takeBooked(more.first()));
    restart();
    logIn(data("", R"("jinbi":150,"level":3,"jileivipzuanshi":190)"));
    EXPECT_EQ(storedInt("jileivipzuanshi"), 190) << "the booked 5 are in the server's 190";
}

// What the game's own shop sold moves with the diamonds that paid for it: a VIP pack
// bought here goes up, one bought on the other device comes down, and today's purchases
// on both devices count against today's allowance.
TEST_F(LedgerTest, TheShopsOwnSalesMoveWithTheLedger)
{
    const int day = 19783;
    store()->setIntegerForKey("djgmsxid_day", day);
    store()->setIntegerForKey("lingquVIP_1", 2);
    store()->setIntegerForKey("djgmsxid_9", 1);
    tick();
    ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
    const std::string document = uploaded(net.count() - 1);
    EXPECT_NE(document.find(R"("lingquVIP_1":2)"), std::string::npos) << document;
    EXPECT_NE(document.find(R"("djgmsxid_9":)" + std::to_string(day * 100 + 1)), std::string::npos) << document;
    const std::string shop = R"("shop":{"lingquVIP_1":2,"lingquVIP_2":2,"djgmsxid_9":)" + std::to_string(day * 100)
        + R"(,"djgmsxid_5":)" + std::to_string((day - 1) * 100 + 7) + "}";
    net.answer(net.count() - 1, std::string(R"({"result":[{"status":1,"message":"","serial":6,"seq":1,"copy":{)")
            + R"("gamedata":{"touxiang":3,"name":"Mei"},)" + shop + "}}]}");
    EXPECT_EQ(storedInt("lingquVIP_2"), 2);
    EXPECT_EQ(storedInt("djgmsxid_9"), 0) << "the other device bought today's last";
    EXPECT_NE(storedInt("djgmsxid_5"), 7) << "yesterday's allowance is of a day gone";
}

// Another account logs in on this device: what the player before earned here and never
// uploaded cannot go to their account, so it goes, and the player is told what.
// How the player before left their progress: never sent; or sent, its answer lost, and the
// new account's login data saying the server applied it (or not).
enum class Left { Nothing, Offline, Landed, NotLanded };

class AccountSwitchTest : public LedgerTest, public ::testing::WithParamInterface<Left> {};

TEST_P(AccountSwitchTest, AnotherAccountsLoginTellsWhatThePlayerBeforeLoses)
{
    const Left left = GetParam();
    const bool online = left == Left::Landed || left == Left::NotLanded;
    user->setIsLianwang(online);
    if (left != Left::Nothing) {
        user->addJinbi(40);
        user->setGuankaXing(2, 3);
        user->addDaoju(4, 1);
    }
    std::string seq = "0";
    if (online) {
        tick();
        ASSERT_EQ(net.count(), 1u);
        seq = field(0, "seq");
        net.fail(0);
    }
    restart();
    user->setUserID(8);
    user->login(false, true);
    EXPECT_EQ(field(net.count() - 1, "previous"), online ? "7" : "<none>");
    const std::string applied = left == Left::Landed ? seq : std::to_string(std::max(0, std::stoi(seq) - 1));
    net.answer(net.count() - 1, data(R"("previous_applied":)" + applied + ",", R"("jinbi":900,"level":5)"));
    EXPECT_EQ(user->getJinbi(), 900);
    // A record the server lacks waits for player 7's next login here: it is not lost.
    const bool told = left == Left::Offline;
    EXPECT_EQ(notices, told ? std::vector<std::string>{"已换了账号：上一个账号在本机没有上传的进度没有保留（金币+40，第2关3星，其他物品）"}
                            : std::vector<std::string>{});
    // Kept too where the server applied that number: a copy of the store may have sent it,
    // and 7's next login tells by what the record under it carried.
    EXPECT_EQ(store()->getIntegerForKey("sync_parked_7_seq", 0), online ? std::stoi(seq) : 0);
}

INSTANTIATE_TEST_SUITE_P(Left, AccountSwitchTest,
    ::testing::Values(Left::Nothing, Left::Offline, Left::Landed, Left::NotLanded));

// A new account made on a device that played before it had any: what it played is the
// account's, uploaded over the server's first-run copy.
TEST_F(LedgerTest, ANewAccountStartsFromWhatTheDevicePlayed)
{
    user->setUserID(0);
    user->setGuankaTh(4);
    user->setGuankaXing(3, 3);
    store()->setIntegerForKey("jinbi", 4278);
    user = load();
    user->setUserID(12);
    net.clear();
    user->login(true, false, true);
    net.answer(net.count() - 1, R"({"result":[{"status":1,"message":"","gamedata":{"jinbi":0,"zuanshi":10,"level":1}}]})");
    engine::Director::getInstance()->getScheduler()->update(0.0f);
    EXPECT_EQ(user->getJinbi(), 4278);
    EXPECT_EQ(user->getGuankaTh(), 4);
    EXPECT_EQ(user->getGuankaXing(3), 3);
    ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
    const std::string document = uploaded(net.count() - 1);
    for (const char* part : {R"("guanka_xing":{"1":3,"2":2,"3":3})", R"("level":4)", R"("jinbi":4278)"}) {
        EXPECT_NE(document.find(part), std::string::npos) << part << " in " << document;
    }
}

// The login reply of an account that has data on the server.
NetReply loginReply(int userID)
{
    return NetReply(AccountLogin::kLoginPath, R"({"result":[{"status":1,"message":"","newdata":false,"token":"t0k",)"
            R"("userData":{"userID":)" + std::to_string(userID) + R"(,"username":"mei2024"}}]})");
}

// A switch to another account whose data never arrives leaves the device the account it
// was: the next start's login takes the other account's copy, never merges into it.
TEST_F(LedgerTest, AnAccountWhoseDataNeverCameIsNotTheDevices)
{
    struct Case {
        const char* name;
        // Player 8's login before the restart: its data reply never came.
        bool switchedBefore;
    };
    for (const Case& c : {Case{"a switch whose data never came", true}, Case{"a store holding 8 ahead of its data", false}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        user->setIsLianwang(false);
        user->addJinbi(4000 - user->getJinbi());
        user->addDaoju(4, 2);
        store()->setStringForKey("username", "mei7");
        store()->setStringForKey("password", "pw7pw7");
        if (c.switchedBefore) {
            ASSERT_TRUE(AccountLogin::accept(loginReply(8).first(), false, "pw8pw8"));
            EXPECT_EQ(storedInt("userID"), 7) << "no data of player 8 came";
            // The next start logs in as player 7 again.
            EXPECT_EQ(AccountLogin::storedName(), "mei7");
            EXPECT_EQ(AccountLogin::storedPassword(), "pw7pw7");
        } else {
            store()->setIntegerForKey("userID", 8);
        }
        restart();
        ASSERT_TRUE(AccountLogin::accept(loginReply(8).first(), false, "pw8pw8"));
        net.answer(net.count() - 1, data("", R"("jinbi":900,"level":5)"));
        EXPECT_EQ(user->getJinbi(), 900);
        EXPECT_EQ(user->getDaoju(4), 1) << "player 7's props stay out of player 8's";
        EXPECT_EQ((std::vector<int>{storedInt("userID"), storedInt("sync_user")}), (std::vector<int>{8, 8}));
        EXPECT_EQ(AccountLogin::storedName(), "mei2024");
        EXPECT_EQ(AccountLogin::storedPassword(), "pw8pw8");
    }
}

// The player before's upload is answered after the switch: its copy is no base of the
// account logging in.
TEST_F(LedgerTest, AReplyToThePlayerBeforesUploadIsNotTheNextAccounts)
{
    user->addJinbi(10);
    tick();
    ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
    const size_t upload = net.count() - 1;
    ASSERT_TRUE(AccountLogin::accept(loginReply(8).first(), false, "pw8pw8"));
    net.answer(upload, R"({"result":[{"status":1,"message":"","serial":5,"copy":{"gamedata":{"jinbi":160}}}]})");
    EXPECT_EQ((std::vector<int>{storedInt("sync_user"), storedInt("sync_serial"), storedInt("userID")}),
        (std::vector<int>{7, 4, 7}));
}

// A new install played offline before it logged in to an account that has progress: what
// it played since a new player's values joins the account's (levels and stars the larger).
TEST_F(LedgerTest, ANewInstallsOfflinePlayJoinsTheAccount)
{
    user = load();
    for (const char* held : {"userID", "sync_user", "sync_base"}) {
        hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey(held);
    }
    user->initXinShou();
    user = load();
    user->setIsLianwang(false);
    user->setGuankaTh(2);
    user->setGuankaXing(1, 3);
    user->addJinbi(120);
    user->addDaoju(7, 1);
    restart();
    ASSERT_TRUE(AccountLogin::accept(loginReply(12).first(), false, "pw12pw"));
    net.answer(net.count() - 1,
        data("", R"("jinbi":900,"zuanshi":40,"level":5)", R"("1":2,"2":3,"3":1,"4":2)", R"("7":4,"2":6)"));
    engine::Director::getInstance()->getScheduler()->update(0.0f);
    EXPECT_EQ(user->getJinbi(), 1020);
    EXPECT_EQ(user->getZuanshi(), 40);
    EXPECT_EQ(user->getGuankaTh(), 5);
    EXPECT_EQ(user->getGuankaXing(1), 3);
    EXPECT_EQ(user->getGuankaXing(2), 3);
    EXPECT_EQ(user->getDaoju(7), 5);
    EXPECT_EQ(user->getDaoju(2), 6);
    EXPECT_EQ(storedInt("userID"), 12);
    ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
    EXPECT_EQ(uploaded(net.count() - 1), R"({"daoju":{"7":5},"guanka_xing":{"1":3},"gamedata":{"jinbi":1020,"allstars":9}})");
}

// A running upgrade goes up with the coins that paid for it and its utensil's level (the
// server gives the price back when another device bought the same level's upgrade), and
// one started on another device comes down with the login's copy.
TEST_F(LedgerTest, ARunningUpgradeTravelsWithItsCoins)
{
    store()->setIntegerForKey("shengji_index_3", 1);
    store()->setIntegerForKey("shengji_kaishi_3", now);
    store()->setIntegerForKey("shengji_time_3", 600);
    user->addJinbi(-100);
    tick();
    ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
    EXPECT_EQ(uploaded(net.count() - 1),
        R"({"chuju":{"3":0},"gamedata":{"jinbi":50},"shengji":{"index_3":1,"kaishi_3":1709294400,"time_3":600}})");
    EXPECT_EQ(formField(net.body(net.count() - 1), "base"),
        R"({"chuju":{"3":0},"gamedata":{"jinbi":150},"shengji":{"index_3":0,"kaishi_3":0,"time_3":0}})");

    restart();
    logIn(data(R"("shengji":{"index_5":1,"kaishi_5":1709290000,"time_5":900},)"));
    EXPECT_EQ((std::vector<int>{storedInt("shengji_index_5"), storedInt("shengji_kaishi_5"), storedInt("shengji_time_5")}),
        (std::vector<int>{1, 1709290000, 900}));
    EXPECT_EQ(storedInt("shengji_index_3"), 1) << "this device's own upgrade stays";
}

// A map chest claimed here offline and on another device from the same base: its
// diamonds and its decoration count once (chest 4: 20 diamonds and a second of
// decoration 2001).
TEST_F(LedgerTest, AMapChestClaimedOnTwoDevicesPaysOnce)
{
    logIn(data("", R"("jinbi":150,"level":3,"zuanshi":10,"baoxiang4":2)"));
    ASSERT_GE(user->ditubaoxiangList.size(), 4u);
    ASSERT_EQ((std::vector<int>{user->ditubaoxiangList[3].zhuanshi, user->ditubaoxiangList[3].state}),
        (std::vector<int>{20, 2}));

    user->setIsLianwang(false);
    user->ditubaoxiangList[3].state = 1;
    store()->setIntegerForKey("baoxiang_4zt", 1);
    user->addZuanshi(20);
    user->addZhuangshiShijian(2001, 1.0f);
    restart();
    logIn(data(R"("zhuangshi":{"0":1,"sj0":1},)", R"("jinbi":150,"level":3,"zuanshi":30,"baoxiang4":1)"));
    EXPECT_EQ(user->getZuanshi(), 30);
    EXPECT_EQ(user->getZhuangshi(2001).secs, 1);
    EXPECT_EQ(storedInt("baoxiang_4zt"), 1);
}

TEST_F(UserDataSyncTest, ARefusedUploadReturnsToTheStartScreen)
{
    std::vector<std::string> messages;
    user->setRootHooks({nullptr, nullptr, [&](const std::string& message) { messages.push_back(message); }, nullptr, nullptr, nullptr});
    logInQuietly();
    user->addJinbi(10);
    tick();
    net.answer(0, R"({"result":[{"status":0,"message":"logged in elsewhere"}]})");
    EXPECT_EQ(messages, (std::vector<std::string>{"logged in elsewhere"}));
    EXPECT_FALSE(user->isUploadScheduled());
    user->addJinbi(1);
    tick(3);
    EXPECT_EQ(net.count(), 1u);
}

// A nickname is the player's once the server takes it: a refused one gives way to the
// one the server holds (the words table's default when it holds none), and the player
// is told why in the words table's lines.
TEST_F(UserDataSyncTest, ARefusedNicknameGivesWayToTheOneTheServerHolds)
{
    const struct {
        const char* held;
        const char* typed;
        const char* refused;
        const char* after;
        const char* told;
    } cases[] = {
        {R"("name":"Bo",)", "ADMIN大厨", R"(["gamedata.name"])", "Bo", "昵称含有不允许的字"},
        {R"("name":"Bo",)", "x", R"(["gamedata.name"])", "Bo", "昵称最多六个字"},
        {"", "G M Tom", R"(["gamedata.touxiang","gamedata.name"])", "火锅小掌柜", "昵称含有不允许的字"},
        // Another member refused, or none: the name is the player's.
        {R"("name":"Bo",)", "Ada大厨", R"(["gamedata.jinbi"])", "Ada大厨", ""},
        {R"("name":"Bo",)", "Ada大厨", "[]", "Ada大厨", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        std::vector<std::string> told;
        UserData::RootHooks hooks;
        hooks.nameRefused = [&](const std::string& text) { told.push_back(text); };
        user->setRootHooks(hooks);
        user->setTouXiang(4);
        const bool serverHasAName = c.held[0] != '\0';
        // A name the server lacks goes up with the login's first upload.
        if (!serverHasAName) {
            user->setName(c.typed);
        }
        logIn(std::string(R"({"result":[{"status":1,"message":"","gamedata":{)") + c.held + R"("touxiang":4}}]})");
        if (serverHasAName) {
            net.clear();
            user->setName(c.typed);
            tick();
        }
        ASSERT_EQ(net.paths().back(), "user/updatedata.lua");
        const size_t upload = net.count() - 1;
        tick(3);
        EXPECT_EQ(user->getName(), c.typed) << "the typed name holds until the reply";
        net.answer(upload, std::string(R"({"result":[{"status":1,"message":"","refused":)") + c.refused + "}]}");
        EXPECT_EQ(user->getName(), c.after);
        EXPECT_EQ(store()->getStringForKey("user_name", ""), c.after);
        EXPECT_EQ(told, c.told[0] != '\0' ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        // The server's copy stands: only a default it lacks goes up.
        tick(3);
        if (!serverHasAName) {
            ASSERT_EQ(net.count(), upload + 2);
            EXPECT_EQ(uploaded(upload + 1), R"({"gamedata":{"name":"火锅小掌柜"}})");
        } else {
            EXPECT_EQ(net.count(), upload + 1);
        }
    }
}

// A name typed while the upload of a refused one waited for its reply is the player's
// newer choice: the refusal leaves it, and it goes up next.
TEST_F(UserDataSyncTest, ANameTypedWhileTheRefusedOneWasOnItsWayStays)
{
    std::vector<std::string> told;
    UserData::RootHooks hooks;
    hooks.nameRefused = [&](const std::string& text) { told.push_back(text); };
    user->setRootHooks(hooks);
    logIn(R"({"result":[{"status":1,"message":"","gamedata":{"name":"Bo","touxiang":4}}]})");
    net.clear();
    user->setName("ADMIN大厨");
    tick();
    ASSERT_EQ(net.count(), 1u);
    user->setName("Ada大厨");
    net.answer(0, R"({"result":[{"status":1,"message":"","refused":["gamedata.name"]}]})");
    EXPECT_EQ(user->getName(), "Ada大厨");
    EXPECT_EQ(store()->getStringForKey("user_name", ""), "Ada大厨");
    EXPECT_EQ(told, std::vector<std::string>{"昵称含有不允许的字"}) << "the refusal is still told";
    tick();
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(uploaded(1), R"({"gamedata":{"name":"Ada大厨"}})");
}

TEST_F(UserDataSyncTest, OfflineNothingIsUploaded)
{
    logInQuietly();
    user->setIsLianwang(false);
    user->addJinbi(10);
    tick(3);
    EXPECT_EQ(net.count(), 0u);
    user->setIsLianwang(true);
    tick();
    EXPECT_EQ(net.count(), 1u);
}

TEST_F(UserDataSyncTest, ServerValuesOfTheWrongTypeOrRangeAreRefusedOrHeld)
{
    testsupport::LogCapture log;
    store()->setIntegerForKey("jinbi", 40);
    user = load();
    user->setUserID(7);
    user->snapshotUpload();
    const int avatar = user->getTouXiang();
    logIn(R"({"result":[{"status":1,"message":"",
        "gamedata":{"jinbi":"lots","level":500,"touxiang":40,"tili":-5,"vip_level":99,"name":7},
        "daoju":{"1":-3,"2":1.5},"guanka_xing":{"1":9},"netdata":{"nowdaytime":90000,"paystate_1":"x","everydayPay":-6},
        "zhuangshi":[1,2],"shenmi":{"1":5}}]})");
    EXPECT_EQ(user->getJinbi(), 40);
    EXPECT_EQ(user->getGuankaTh(), UserData::kMaxLevel);
    EXPECT_EQ(user->getTouXiang(), avatar) << "an avatar out of range names none";
    EXPECT_EQ(user->getTili(), 0);
    EXPECT_EQ(user->getVipLevel(), static_cast<int>(user->vipList.size()));
    EXPECT_EQ(user->getDaoju(1), 0);
    EXPECT_EQ(user->getDaoju(2), 1);
    EXPECT_EQ(user->getGuankaXing(1), 3);
    EXPECT_EQ(user->nowdaytime, UserData::kDaySeconds - 1);
    EXPECT_EQ(user->everydayPay, 0);
    EXPECT_EQ(user->shenmiGoods[0][0].id, 0);
    EXPECT_TRUE(log.contains("\"jinbi\" is not an integer"));
    EXPECT_TRUE(log.contains("\"zhuangshi\" is not an object"));
    EXPECT_TRUE(user->isUploadScheduled());
}

} // namespace
