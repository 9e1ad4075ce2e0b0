/*
 * Plays the garden screen from the menu with real taps and hand-written server replies. Tests
 * write the player's plot records, open the garden, and compare its rows, stock, coins and sent
 * requests. Collecting and upgrading share one pattern: a check on the device may stop the
 * request, nothing is granted or taken while it is pending, and a reply counts if its status is 1.
 * A collect also puts up a touch mask, which must go again on success, failure and refusal alike.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Widget.h"
#include "game/core/GameTools.h"
#include "game/screens/shop/JingBibuzu.h"
#include "game/core/ScreenLayout.h"
#include "game/player/UserData.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

constexpr float kFrame = 1.0f / 60.0f;

// The garden over the main menu of a player at level 6 (materials 3, 4, 6, 8, 9 and 11
// open), reached with real taps.
class ZhuangYuanLayerTest : public RootLayerTest {
protected:
    // Stops if the base setup failed fatally, since an assertion there does not end this function.
    // The level is set before the menu loads, but a test may still change it before opening the
    // garden.
    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        player = UserData::getInstance();
        player->setGuankaTh(6);
        loadToMenu();
    }

    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }
    // The list is indexed by material id, and the reference lets a test write the record the
    // garden reads. An id outside the list throws instead of touching other memory.
    zhuangyuanData& plot(int id) { return player->zhuangyuanList.at(static_cast<size_t>(id)); }
    int stock(int id) { return player->getCailiaoList().at(static_cast<size_t>(id)).num; }
    // Adds the difference to the present amount, so it can lower the coins as well as raise them.
    void setCoins(int n) { player->addJinbi(n - player->getJinbi()); }

    bool shown(const std::string& name) const { return shownWidget(root, name) != nullptr; }
    void tap(const std::string& name)
    {
        Widget* widget = shownWidget(root, name);
        ASSERT_NE(widget, nullptr) << name << " is not on screen";
        tapWidget(widget);
    }
    // The 0.3 s, 18 frames, let the garden come up before it is looked for; the result is null if
    // it did not open, so tests assert on it first.
    ZhuangYuanLayer* open()
    {
        tap("Button_sc011");
        play(0.3f);
        return root->getZhuangYuan();
    }
    // Rows count from 1 in the order of the open materials, not by material id: material 4 is row
    // 2. The fixed "0" in the name limits this to single-digit rows.
    Widget* rowOf(ZhuangYuanLayer* garden, int n) const
    {
        return ScreenLayout::find(garden->getRootWidget(), "Panel_sjsc0" + std::to_string(n), "test");
    }
    // The mask is a direct child of the garden found by its tag, so it also counts among the
    // garden's children.
    bool masked(ZhuangYuanLayer* garden) const { return garden->getChildByTag(GameTools::kZheZhaoTag) != nullptr; }
    // The reply of a collect as the server writes it.
    static std::string collected(const std::string& amounts)
    {
        // The amounts are pasted in as the inside of "cailiaonum", so an empty text is valid too.
        // The garden part is fixed: both levels 1, and materials 3, 4 and 8 emptied whatever the
        // amounts say.
        return R"({"result":[{"status":1,"message":"","cailiaonum":{)" + amounts +
               R"(},"zhuangyuan":{"zhuanyuan_num_level":1,"zhuanyuan_sudu_level":1,"3":{"num":0,"dtime":600},)"
               R"("4":{"num":0,"dtime":500},"8":{"num":0,"dtime":400}}}]})";
    }

    UserData* player = nullptr;
};

TEST_F(ZhuangYuanLayerTest, TheMenuOpensTheGardenWithARowPerOpenMaterial)
{
    // In order: the id, the grown amount, the capacity, the seconds left and the seconds a unit
    // takes. Here that is 3 of 19, with 150 of 600 seconds to go.
    plot(4) = {4, 3, 19, 150, 600};
    plot(3) = {3, 20, 20, 0, 660};
    ZhuangYuanLayer* garden = open();
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->getLocalZOrder(), 5);
    EXPECT_EQ(garden->getOpenMaterials(), (std::vector<int>{3, 4, 6, 8, 9, 11}));
    EXPECT_TRUE(shown("Button_sjsj01")) << "the upgrades open at level 6";
    EXPECT_FALSE(shown("Panel_86"));
    EXPECT_FALSE(shown("Panel_sjsc00"));
    // Six open materials fill rows 1 to 6, so row 6 shows and row 7 does not.
    EXPECT_TRUE(shown("Panel_sjsc06"));
    EXPECT_FALSE(shown("Panel_sjsc07"));
    // Row 1 is material 3, full; row 2 material 4, a quarter grown.
    EXPECT_EQ(text(rowOf(garden, 1), "Label_scl01"), "20/20");
    EXPECT_EQ(text(rowOf(garden, 1), "Label_schf01"), "00:00");
    EXPECT_EQ(text(rowOf(garden, 2), "Label_scl01"), "3/19");
    EXPECT_EQ(text(rowOf(garden, 2), "Label_schf01"), "02:30");
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(rowOf(garden, 2), "ProgressBar_scjd01"));
    ASSERT_NE(bar, nullptr);
    // The bar empties as the unit grows or fills with time done: (600 - 150) / 600 is 75 percent,
    // so it shows the part already grown.
    EXPECT_FLOAT_EQ(bar->getPercent(), 75.0f);
    setCoins(1234);
    advance(kFrame);
    EXPECT_EQ(text(garden, "AtlasLabel_jinbi"), "1234");
    drawScene("ZhuangYuanLayerTest.garden.png");

    tap("Button_guanbi");
    advance(kFrame);
    // Closing must clear the root's own pointer as well as take the layer out of the scene, or the
    // root would hand out a garden that is gone.
    EXPECT_EQ(root->getZhuangYuan(), nullptr);
    EXPECT_TRUE(children<ZhuangYuanLayer>().empty());
}

TEST_F(ZhuangYuanLayerTest, BelowLevelSixTheUpgradeButtonIsHidden)
{
    // The menu was loaded at level 6, so this also shows that the garden reads the level when it
    // opens. Material 6 drops out of the list along with the button.
    player->setGuankaTh(5);
    ZhuangYuanLayer* garden = open();
    ASSERT_NE(garden, nullptr);
    EXPECT_FALSE(shown("Button_sjsj01"));
    EXPECT_EQ(garden->getOpenMaterials(), (std::vector<int>{3, 4, 8, 9, 11}));
}

TEST_F(ZhuangYuanLayerTest, CollectingSendsNothingUntilSomethingGrew)
{
    // Empties the records first, so that nothing a new player starts with can trigger a request.
    for (int id = 3; id <= 12; ++id) {
        plot(id).num = 0;
    }
    plot(12).num = 9; // grown, but not open at level 6
    ASSERT_NE(open(), nullptr);
    const size_t before = net.count();
    tap("Button_sjsj02");
    EXPECT_EQ(net.count(), before);

    // The garden is already open; the tap looks at the records as they are then, and one unit of
    // an open material is enough.
    plot(8).num = 1;
    tap("Button_sjsj02");
    ASSERT_EQ(net.count(), before + 1);
    EXPECT_EQ(net.path(before), ZhuangYuanLayer::kCollectPath);
}

TEST_F(ZhuangYuanLayerTest, ACollectFliesTheFoodIntoTheChestAndAddsItToTheStock)
{
    plot(3).num = 3;
    plot(4).num = 25;
    plot(8).num = 10;
    ZhuangYuanLayer* garden = open();
    ASSERT_NE(garden, nullptr);
    const int stock3 = stock(3);
    const int stock4 = stock(4);
    const int stock8 = stock(8);
    const size_t before = net.count();
    tap("Button_sjsj02");
    ASSERT_EQ(net.count(), before + 1);
    // Counted after the request went out and before its answer, so the difference below is what
    // the reply alone adds.
    const size_t layerChildren = garden->getChildrenCount();
    // Material 6 comes with an amount of 0, which must start no flight.
    net.answer(before, collected(R"("3":3,"4":25,"8":10,"6":0)"));
    // The stock is booked as soon as the reply arrives, before any frame runs, so it does not
    // depend on the flights landing.
    EXPECT_EQ(stock(3), stock3 + 3);
    EXPECT_EQ(stock(4), stock4 + 25);
    EXPECT_EQ(stock(8), stock8 + 10);
    // Five flights for 25, two for 10, one for 3, and the touch mask.
    EXPECT_EQ(garden->getChildrenCount(), layerChildren + 5 + 2 + 1 + 1);
    EXPECT_TRUE(masked(garden));
    EXPECT_EQ(plot(4).num, 0) << "the reply's garden replaces the records";
    EXPECT_EQ(text(rowOf(garden, 2), "Label_scl01"), "0/" + std::to_string(plot(4).capacity));
    // 54 frames in, the flights are caught for the picture; the 1.5 s after it bring the total to
    // 2.4 s, by which time flights and mask must be gone.
    play(0.9f);
    drawScene("ZhuangYuanLayerTest.collecting.png");
    play(1.5f);
    EXPECT_FALSE(masked(garden)) << "every open row has counted";
    EXPECT_EQ(garden->getChildrenCount(), layerChildren) << "every flight landed and left";
}

TEST_F(ZhuangYuanLayerTest, AFailedOrRefusedCollectGrantsNothingAndLiftsTheMask)
{
    plot(4).num = 5;
    ZhuangYuanLayer* garden = open();
    ASSERT_NE(garden, nullptr);
    const int stock4 = stock(4);
    const size_t first = net.count();
    tap("Button_sjsj02");
    net.fail(first);
    EXPECT_FALSE(masked(garden));
    // The food is still in the plot after the failure, so the same button sends a new request.
    tap("Button_sjsj02");
    // The refusal names an amount on purpose: the status decides, and the 5 units must not reach
    // the stock.
    net.answer(first + 1, R"({"result":[{"status":0,"message":"","cailiaonum":{"4":5}}]})");
    EXPECT_EQ(stock(4), stock4);
    EXPECT_FALSE(masked(garden));

    // A reply after the garden went (the waiting overlay keeps a finger off its close
    // button, the scene may not) is dropped.
    tap("Button_sjsj02");
    ASSERT_EQ(net.count(), first + 3);
    // The layer goes while its request is still pending. Its pointer is not used after this, so
    // the check below reads the player's stock.
    garden->removeFromParent();
    net.answer(first + 2, collected(R"("4":5)"));
    EXPECT_EQ(stock(4), stock4);
}

TEST_F(ZhuangYuanLayerTest, UpgradesCheckLevelAndPricesThenTakeBothOnSuccess)
{
    ZhuangYuanLayer* garden = open();
    ASSERT_NE(garden, nullptr);
    tap("Button_sjsj01");
    ASSERT_TRUE(shown("Panel_86"));
    EXPECT_EQ(text(find(garden, "Panel_scsj01"), "Label_dengji"), "等级1");
    // The price is taken from the player rather than written here, so a new price table does not
    // break the test; at least 1 is needed for the "one coin short" case.
    const int coinCost = player->getNumShengjiJinbi();
    ASSERT_GE(coinCost, 1);
    EXPECT_EQ(text(find(garden, "Panel_scsj01"), "AtlasLabel_xiaohao"), std::to_string(coinCost));
    drawScene("ZhuangYuanLayerTest.upgrade.png");

    const size_t before = net.count();
    setCoins(coinCost - 1);
    tap("Button_scshengji");
    EXPECT_EQ(net.count(), before);
    advance(kFrame);
    ASSERT_NE(only<JingBibuzu>(), nullptr) << "the coin shortage pop-up opens";
    // Taken away by hand so that it does not lie over the upgrade button for the next tap.
    only<JingBibuzu>()->removeFromParent();

    setCoins(coinCost + 10);
    tap("Button_scshengji");
    ASSERT_EQ(net.count(), before + 1);
    EXPECT_EQ(net.path(before), ZhuangYuanLayer::kUpgradePath);
    EXPECT_NE(net.body(before).find("sjtype=1"), std::string::npos) << net.body(before);
    EXPECT_EQ(player->getJinbi(), coinCost + 10) << "nothing is taken before the reply";
    // The reply names the new levels but no price; the coins fall by the price shown before the
    // upgrade, which leaves the 10 added on top.
    net.answer(before, R"({"result":[{"status":1,"zhuangyuan":{"zhuanyuan_num_level":2,"zhuanyuan_sudu_level":1}}]})");
    EXPECT_EQ(player->getJinbi(), 10);
    EXPECT_EQ(player->getZhuangyuanNumLevel(), 2);
    EXPECT_EQ(text(find(garden, "Panel_scsj01"), "Label_dengji"), "等级2");

    // Other statuses change nothing.
    setCoins(5000);
    tap("Button_sdshengji");
    ASSERT_EQ(net.count(), before + 2);
    // Level 9 comes with status 0, so neither the level nor the 5000 coins may move.
    net.answer(before + 1, R"({"result":[{"status":0,"zhuangyuan":{"zhuanyuan_num_level":9}}]})");
    EXPECT_EQ(player->getJinbi(), 5000);
    EXPECT_EQ(player->getZhuangyuanNumLevel(), 2);

    // At the top level nothing is sent.
    tap("Button_scshengji");
    ASSERT_EQ(net.count(), before + 3);
    // The reply jumps from level 2 straight to 15, the top level, since the server's number is
    // taken as it stands.
    net.answer(before + 2, R"({"result":[{"status":1,"zhuangyuan":{"zhuanyuan_num_level":15,"zhuanyuan_sudu_level":1}}]})");
    tap("Button_scshengji");
    // The count stays at three although the tap came with the panel open, so the level check holds
    // the request back.
    EXPECT_EQ(net.count(), before + 3);
    EXPECT_EQ(text(find(garden, "Panel_scsj01"), "AtlasLabel_jia"), ";0");
    // The garden has a close button of the same name, so the search starts at the panel. Closing
    // the panel must leave the garden itself open.
    tapWidget(shownWidget(find(garden, "Panel_86"), "Button_guanbi"));
    EXPECT_FALSE(shown("Panel_86"));
    EXPECT_EQ(root->getZhuangYuan(), garden);
}

} // namespace
