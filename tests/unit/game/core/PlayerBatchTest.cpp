#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/PlayerBatch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusingStore.h"
#include "tests/unit/game/player/UserDataTestSupport.h"

namespace {

using testsupport::LogCapture;
using testsupport::RefusingStore;

// What a paid step changes, in memory and in the store.
struct Values {
    int diamonds;
    int coins;
    int stamina;
    int mushrooms;
    int prop2;
    int wallSecs;
    int stars3;
    std::vector<int> stored;

    bool operator==(const Values& other) const
    {
        return diamonds == other.diamonds && coins == other.coins && stamina == other.stamina
            && mushrooms == other.mushrooms && prop2 == other.prop2 && wallSecs == other.wallSecs
            && stars3 == other.stars3 && stored == other.stored;
    }
};

void PrintTo(const Values& v, std::ostream* out)
{
    *out << "diamonds " << v.diamonds << ", coins " << v.coins << ", stamina " << v.stamina << ", mushrooms "
         << v.mushrooms << ", prop 2 " << v.prop2 << ", wall " << v.wallSecs << " s, level 3 stars " << v.stars3
         << ", stored";
    for (int n : v.stored) {
        *out << " " << n;
    }
}

class PlayerBatchTest : public userdatatest::UserDataTest {
protected:
    Values values(UserData* user) const
    {
        return {user->zuanshi, user->jinbi, user->getTili(), user->getCailiaoList().at(3).num, user->getDaoju(2),
            user->getZhuangshi(2003).secs, user->getGuankaXing(3),
            {storedInt("zuanshi"), storedInt("jinbi"), storedInt("tili"), storedInt("shicai3"), storedInt("daoju2_num"),
                storedInt("zhuangshi3"), storedInt("hqzssj3"), storedInt("guanka_3")}};
    }
    // A purchase of seven writes: the price, and goods of every kind the player keeps.
    static void buyEverything(UserData* user)
    {
        user->addZuanshi(-60);
        user->addJinbi(-200);
        user->addTili(-5);
        user->addShicai(3, 10);
        user->addDaoju(2, 1);
        user->addZhuangshiShijian(2003, 7.0f * UserData::kDaySeconds);
        user->setGuankaXing(3, 2);
    }
    // The decoration's time and its start are two; each change is stored with the count
    // of changes.
    static constexpr int kWrites = 2 * 8;
};

TEST_F(PlayerBatchTest, AStepTheStoreRefusesAnywhereLeavesMemoryAndStoreAsBefore)
{
    for (int nth = 1; nth <= kWrites; ++nth) {
        SCOPED_TRACE("refused write " + std::to_string(nth));
        store()->setIntegerForKey("zuanshi", 100);
        store()->setIntegerForKey("jinbi", 500);
        UserData* user = load();
        const Values before = values(user);
        LogCapture log;
        bool stored = true;
        {
            RefusingStore refusing(nth);
            ASSERT_TRUE(refusing.ready());
            stored = PlayerBatch::run("a test purchase", [user] { buyEverything(user); });
        }
        EXPECT_FALSE(stored);
        EXPECT_EQ(values(user), before);
        EXPECT_TRUE(log.contains("a test purchase was not stored"));
        EXPECT_TRUE(log.contains("the player is told"));
        // A fresh process finds the same.
        EXPECT_EQ(values(load()), before);
    }
}

TEST_F(PlayerBatchTest, AStepStoredWholeKeepsEveryValueAndTellsNothing)
{
    store()->setIntegerForKey("zuanshi", 100);
    store()->setIntegerForKey("jinbi", 500);
    UserData* user = load();
    LogCapture log;
    bool stored = false;
    {
        // The refusal would come after the step's writes.
        RefusingStore refusing(kWrites + 1);
        ASSERT_TRUE(refusing.ready());
        stored = PlayerBatch::run("a test purchase", [user] { buyEverything(user); });
    }
    EXPECT_TRUE(stored);
    const Values after = values(user);
    EXPECT_EQ(after.diamonds, 40);
    EXPECT_EQ(after.coins, 300);
    EXPECT_EQ(after.wallSecs, 7 * UserData::kDaySeconds);
    EXPECT_EQ(values(load()), after);
    EXPECT_FALSE(log.contains("the player is told"));
}

// A step inside another (a gift pack inside a mail claim): a refusal in the inner one
// drops both, and the player hears of it once.
TEST_F(PlayerBatchTest, ARefusedInnerStepDropsTheOuterOneAndIsToldOnce)
{
    for (int nth : {1, 3}) {
        SCOPED_TRACE(nth);
        store()->setIntegerForKey("zuanshi", 100);
        UserData* user = load();
        const Values before = values(user);
        LogCapture log;
        bool inner = true;
        bool outer = true;
        {
            RefusingStore refusing(nth);
            ASSERT_TRUE(refusing.ready());
            outer = PlayerBatch::run("the claim", [&] {
                user->addJinbi(50);
                inner = PlayerBatch::run("the pack", [user] {
                    user->addShicai(3, 1);
                    user->addDaoju(2, 1);
                });
                user->addZuanshi(5);
            });
        }
        EXPECT_FALSE(inner);
        EXPECT_FALSE(outer);
        EXPECT_EQ(values(user), before);
        EXPECT_EQ(std::count_if(LogCapture::lines().begin(), LogCapture::lines().end(),
                      [](const std::string& line) { return line.find("the player is told") != std::string::npos; }),
            1);
    }
}

// A step that throws (out of memory in a std::function) leaves through PlayerBatch: the
// next step the store drops is still told and read back, as a first one is.
TEST_F(PlayerBatchTest, AStepThatThrowsLeavesLaterDropsToldAndReadBack)
{
    store()->setIntegerForKey("zuanshi", 100);
    UserData* user = load();
    EXPECT_THROW(PlayerBatch::run("a step that throws", [] { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_THROW(PlayerBatch::run("the outer step", [] {
        PlayerBatch::run("the inner step", [] { throw std::runtime_error("inner"); });
    }),
        std::runtime_error);
    const Values before = values(user);
    LogCapture log;
    bool stored = true;
    {
        RefusingStore refusing(1);
        ASSERT_TRUE(refusing.ready());
        stored = PlayerBatch::run("a test purchase", [user] { buyEverything(user); });
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(values(user), before) << "memory is read back from the store";
    EXPECT_TRUE(log.contains("a test purchase was not stored"));
    EXPECT_TRUE(log.contains("the player is told"));
}

} // namespace
