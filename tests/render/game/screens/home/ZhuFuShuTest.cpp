/*
 * Drives the blessing tree through a full menu scene: real taps send requests, the test answers or
 * fails them by index, and the checks read the player's data and the widgets. The tree's state
 * follows from zhufutime against serverTime: -1 is empty, a later time is growing, an earlier one
 * is ripe. A write to the player's data needs one advanced frame before the open tree shows it.
 * Seeds and diamonds move by what a reply lists under "booked", not by the tap.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Widget.h"
#include "game/player/UserData.h"
#include "game/root/GameScene.h"
#include "game/screens/home/ZhuFuShu.h"
#include "game/screens/shop/HuodongLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

constexpr float kFrame = 1.0f / 60.0f;

// The blessing tree over the main menu, reached through the activities button.
class ZhuFuShuTest : public RootLayerTest {
protected:
    // A fatal assertion in the base SetUp returns from that function alone, so the failure is
    // checked here before the player is touched. The level, clock and empty tree are in place
    // before the menu loads.
    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        player = UserData::getInstance();
        player->setGuankaTh(6);
        player->serverTime = now;
        player->setZhufutime(-1);
        loadToMenu();
    }
    // Turns seconds into whole frames; the added 0.5 rounds to the nearest, so 0.5 s gives 30
    // frames.
    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }
    // The player offers a change rather than a plain set, so the difference is added; going from
    // 12 to 9 adds -3.
    void setSeeds(int n) { player->addDaoju(ZhuFuShu::kSeedProp, n - player->getDaoju(ZhuFuShu::kSeedProp)); }
    // A failed assertion leaves this helper but not the test that called it, so callers still
    // check the outcome of the tap.
    void tap(const std::string& name)
    {
        Widget* widget = shownWidget(root, name);
        ASSERT_NE(widget, nullptr) << name << " is not on screen";
        tapWidget(widget);
    }
    // Goes through two buttons, with a frame after each tap for the next screen to appear. Returns
    // null if the second button is missing, which the tests assert on before going further.
    ZhuFuShu* open()
    {
        tap("Button_hd01");
        advance(kFrame);
        engine::Node* entry = find(root, "Button_hd05");
        if (entry == nullptr) {
            return nullptr;
        }
        const engine::Size& size = entry->getContentSize();
        // The by-name tap of this class hides the base one that takes a point, hence the qualified
        // call. The point is the middle of the button, converted from its own space to world
        // space.
        RootLayerTest::tap(entry->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
        advance(kFrame);
        return only<ZhuFuShu>();
    }
    engine::ui::CheckBox* box(ZhuFuShu* tree) const
    {
        return dynamic_cast<engine::ui::CheckBox*>(find(tree, "CheckBox_zzan01"));
    }
    // extra: members the reply carries beside these (what the server booked).
    static std::string reply(const char* message, int zhufutime, int time, const std::string& extra = "")
    {
        // The status is fixed at 1, so a reply with another status has to be written out by hand.
        // The extra text lands just before the closing brace and must therefore start with its own
        // comma.
        return std::string(R"({"result":[{"status":1,"message":")") + message + R"(","zhufutime":)"
            + std::to_string(zhufutime) + R"(,"time":)" + std::to_string(time) + extra + "}]}";
    }

    UserData* player = nullptr;
};

TEST_F(ZhuFuShuTest, PlantingNeedsTenSeedsAndShowsTheCountdownOnceTheServerAgrees)
{
    setSeeds(9);
    ZhuFuShu* tree = open();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getLocalZOrder(), 5);
    EXPECT_EQ(text(tree, "Label_smzzs01"), "9");
    EXPECT_EQ(box(tree)->getTag(), ZhuFuShu::kEmpty);
    EXPECT_FALSE(shownWidget(tree, "Image_zzsj01"));
    EXPECT_TRUE(shownWidget(tree, "Image_shu01")) << "a sprout before planting";
    drawScene("ZhuFuShuTest.empty.png");

    const size_t before = net.count();
    tap("CheckBox_zzan01");
    EXPECT_EQ(net.count(), before) << "9 seeds plant nothing";
    // Selected is how a ripe tree's box looks, so a tap that plants nothing must leave the box
    // unselected.
    EXPECT_FALSE(box(tree)->getSelectedState());

    // Two more than the price, so that a deduction of ten can be told from emptying the stock.
    setSeeds(12);
    tap("CheckBox_zzan01");
    ASSERT_EQ(net.count(), before + 1);
    EXPECT_EQ(net.path(before), ZhuFuShu::kPath);
    EXPECT_NE(net.body(before).find("caozuo=1"), std::string::npos) << net.body(before);
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), 12) << "seeds go only when the server agrees";
    // A planting that books nothing takes nothing here.
    net.answer(before, reply("种植成功", now + 5 + 1000, now + 5));
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), 12);
    // The reply above carried an end time; going back to -1 and running a frame makes the box
    // empty again, so the next tap is a second planting.
    player->setZhufutime(-1);
    advance(kFrame);
    tap("CheckBox_zzan01");
    ASSERT_EQ(net.count(), before + 2);
    // Prop 7 is the seed prop, and its amount is a signed change: 12 - 10 leaves 2.
    net.answer(before + 1, reply("种植成功", now + 5 + 1000, now + 5, R"(,"booked":{"daoju":{"7":-10}})"));
    advance(kFrame);
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), 2) << "the seeds the server took";
    EXPECT_EQ(player->getZhufutime(), now + 1005);
    EXPECT_EQ(player->serverTime, now + 5);
    EXPECT_EQ(box(tree)->getTag(), ZhuFuShu::kGrowing);
    EXPECT_FALSE(box(tree)->isBright());
    // The countdown is the end time less the server's clock, both from the reply: 1005 - 5 = 1000
    // seconds, or 16 minutes 40.
    EXPECT_EQ(text(tree, "Label_zzsj02"), "16:40");
    EXPECT_TRUE(isEmailFlag);
    play(1.0f);
    drawScene("ZhuFuShuTest.growing.png");

    // A growing tree's box does nothing; long waits read in hours.
    tap("CheckBox_zzan01");
    EXPECT_EQ(net.count(), before + 2);
    // 3725 = 3600 + 2 * 60 + 5, which checks that minutes and seconds are padded to two digits
    // while the hour is not.
    player->setZhufutime(player->serverTime + 3725);
    advance(kFrame);
    EXPECT_EQ(text(tree, "Label_zzsj02"), "1:02:05");
}

TEST_F(ZhuFuShuTest, ARipeTreeIsHarvestedForTheRewardTheServerDrew)
{
    // One second past the end time is enough for the tree to open as ripe.
    player->setZhufutime(now - 1);
    ZhuFuShu* tree = open();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(box(tree)->getTag(), ZhuFuShu::kRipe);
    EXPECT_TRUE(box(tree)->getSelectedState());
    EXPECT_TRUE(shownWidget(tree, "Image_57"));
    drawScene("ZhuFuShuTest.ripe.png");

    isEmailFlag = false;
    // The starting amounts are read rather than assumed, so the checks below measure the gain
    // alone.
    const int diamonds = player->getZuanshi();
    const int seeds = player->getDaoju(ZhuFuShu::kSeedProp);
    const size_t before = net.count();
    tap("CheckBox_zzan01");
    ASSERT_EQ(net.count(), before + 1);
    // The same box and path serve both actions; caozuo is 0 for a harvest and 1 for a planting.
    EXPECT_NE(net.body(before).find("caozuo=0"), std::string::npos) << net.body(before);
    // The table's last row: 100 diamonds, with 5 seeds booked beside them: all is stored.
    net.answer(before,
        reply("收获成功", -1, now + 10,
            R"(,"prizeid":10,"num":100,"booked":{"gamedata":{"zuanshi":100},"daoju":{"7":5}})"));
    EXPECT_EQ(player->getZuanshi(), diamonds + 100);
    // The five seeds appear nowhere but under "booked", so this fails if the stock is fed from
    // prizeid and num.
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), seeds + 5);
    ASSERT_NE(tree->getRewardRoot(), nullptr);
    EXPECT_EQ(text(tree->getRewardRoot(), "Label_name"), "钻石X100");
    EXPECT_TRUE(isEmailFlag);
    play(0.5f);
    drawScene("ZhuFuShuTest.harvest.png");
    tap("Button_crbb");
    play(0.5f);
    EXPECT_EQ(tree->getRewardRoot(), nullptr);
    // The reply's zhufutime of -1 has cleared the tree, so it can be planted again.
    EXPECT_EQ(box(tree)->getTag(), ZhuFuShu::kEmpty);
}

TEST_F(ZhuFuShuTest, RefusalsAndFailuresChangeNothingButTheBox)
{
    player->setZhufutime(now + 100);
    setSeeds(20);
    ZhuFuShu* tree = open();
    ASSERT_NE(tree, nullptr);
    // The tree was opened while growing and ripens under the open screen, so the frame below must
    // switch the box before the tap can ask for a harvest.
    player->setZhufutime(now - 1);
    advance(kFrame);
    isEmailFlag = false;
    const size_t before = net.count();
    tap("CheckBox_zzan01");
    net.answer(before, reply("时间还没到", now + 50, now));
    // This refusal has status 1 like a success, yet the server's end time is taken over without a
    // reward or a badge.
    EXPECT_EQ(player->getZhufutime(), now + 50);
    EXPECT_FALSE(isEmailFlag) << "a refusal lights no mail badge";
    EXPECT_EQ(tree->getRewardRoot(), nullptr);

    // The refusal put the tree back to growing, and a growing tree's tap sends nothing, so it is
    // made ripe again.
    player->setZhufutime(now - 1);
    advance(kFrame);
    tap("CheckBox_zzan01");
    net.fail(before + 1);
    // A request that fails brings no server time, so the ripe tree stays as it was and can be
    // harvested later.
    EXPECT_EQ(player->getZhufutime(), now - 1);
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), 20);

    // The server holds fewer seeds than the device shows: it refuses, nothing is taken.
    player->setZhufutime(-1);
    advance(kFrame);
    tap("CheckBox_zzan01");
    // Two harvests and this planting make three; the failed request has not blocked the box.
    ASSERT_EQ(net.count(), before + 3);
    net.answer(before + 2,
        R"({"result":[{"status":0,"message":"祝福种子不足10颗","zhufutime":-1,"time":)" + std::to_string(now) + "}]}");
    EXPECT_EQ(player->getZhufutime(), -1);
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), 20);
    EXPECT_FALSE(isEmailFlag);
}

} // namespace
