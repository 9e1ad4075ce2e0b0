#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/PlayerBatch.h"
#include "game/root/GameScene.h"
#include "game/screens/shop/JingBibuzu.h"
#include "game/screens/shop/TiLiLayer.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"
#include "tests/support/RefusingStore.h"

namespace {

using shoptest::ShopScreenTest;

// The shop's small offers, each a price and what it buys: the store refusing any one of
// a step's writes leaves every value as it was (in the game and in the store) and tells
// the player; taken whole, the step changes what it should.
class PaidStepsTest : public ShopScreenTest {
protected:
    std::vector<int> purse() const
    {
        const hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
        std::vector<int> values = {player()->zuanshi, player()->jinbi, player()->getTili(), player()->getDaoju(5),
            allowance(5), allowance(9)};
        for (const char* key : {"zuanshi", "jinbi", "tili", "daoju5_num"}) {
            values.push_back(store->integerForKey(key, -1));
        }
        return values;
    }
    engine::Node* opened = nullptr;
};

TEST_F(PaidStepsTest, AStepTheStoreRefusesAnywhereChangesNothingAndIsTold)
{
    struct Case {
        const char* name;
        int writes;
        std::function<void()> act;  // opens its screen and pays
        std::function<bool()> done; // the step's effect, once stored whole
    };
    // A change of a player's value is written with the count of changes; the shop's
    // allowance for the day is written alone.
    const Case cases[] = {
        {"the coin offer", 5,
            [this] {
                root->showJinbiBuzu(false);
                opened = only<JingBibuzu>();
                advance(0.0f);
                tapOn(opened, "Button_bxlq01");
            },
            [this] { return player()->getJinbi() == 20000 && player()->getZuanshi() == 990 && allowance(9) == 2; }},
        {"the potion's purchase", 5,
            [this] {
                root->showTiLi();
                opened = only<TiLiLayer>();
                advance(0.0f);
                tapOn(seek(seek(opened, "Image_tljm02"), "Button_tlgm01"));
            },
            [this] { return player()->getDaoju(5) == 2 && player()->getZuanshi() < 1000 && allowance(5) == 0; }},
        {"the potion", 4,
            [this] {
                root->showTiLi();
                opened = only<TiLiLayer>();
                advance(0.0f);
                tapOn(seek(seek(opened, "Image_tljm02"), "Button_tlsyd"));
            },
            [this] { return player()->getDaoju(5) == 0 && player()->getTili() > 10; }},
    };
    const std::string notice = word(PlayerBatch::kNoticeWord);
    EXPECT_EQ(notice, "存档文件不能写入，本次进度不保存");
    for (const Case& c : cases) {
        for (int nth = 1; nth <= c.writes + 1; ++nth) {
            SCOPED_TRACE(std::string(c.name) + ", write " + std::to_string(nth) + " refused");
            setDiamonds(1000);
            setCoins(0);
            setTili(10);
            setStock(5, 1);
            setAllowance(5, 1);
            setAllowance(9, 3);
            const std::vector<int> before = purse();
            {
                testsupport::RefusingStore refusing(nth);
                ASSERT_TRUE(refusing.ready());
                c.act();
            }
            if (nth <= c.writes) {
                EXPECT_EQ(purse(), before);
                EXPECT_EQ(prompted(root), notice);
            } else {
                EXPECT_TRUE(c.done()) << "a refusal after the step's writes leaves it whole";
            }
            ASSERT_NE(opened, nullptr);
            root->removeChild(opened);
            opened = nullptr;
            nextPrompt();
        }
    }
}

} // namespace
