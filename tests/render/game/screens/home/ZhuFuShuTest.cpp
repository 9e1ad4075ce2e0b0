#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Widget.h"
#include "game/base/GameRandom.h"
#include "game/root/GameScene.h"
#include "game/screens/shop/HuodongLayer.h"
#include "game/player/UserData.h"
#include "game/screens/home/ZhuFuShu.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

constexpr float kFrame = 1.0f / 60.0f;

int drawnValue = 0;
int fixedDraw()
{
    return drawnValue;
}

// The blessing tree over the main menu, reached through the activities button.
class ZhuFuShuTest : public RootLayerTest {
protected:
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
    void TearDown() override
    {
        setGameRandom(nullptr);
        RootLayerTest::TearDown();
    }

    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }
    void setSeeds(int n) { player->addDaoju(ZhuFuShu::kSeedProp, n - player->getDaoju(ZhuFuShu::kSeedProp)); }
    void tap(const std::string& name)
    {
        Widget* widget = shownWidget(root, name);
        ASSERT_NE(widget, nullptr) << name << " is not on screen";
        tapWidget(widget);
    }
    ZhuFuShu* open()
    {
        tap("Button_hd01");
        advance(kFrame);
        engine::Node* entry = find(root, "Button_hd05");
        if (entry == nullptr) {
            return nullptr;
        }
        const engine::Size& size = entry->getContentSize();
        RootLayerTest::tap(entry->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
        advance(kFrame);
        return only<ZhuFuShu>();
    }
    engine::ui::CheckBox* box(ZhuFuShu* tree) const
    {
        return dynamic_cast<engine::ui::CheckBox*>(find(tree, "CheckBox_zzan01"));
    }
    static std::string reply(const char* message, int zhufutime, int time)
    {
        return std::string(R"({"result":[{"status":1,"message":")") + message + R"(","zhufutime":)" +
               std::to_string(zhufutime) + R"(,"time":)" + std::to_string(time) + "}]}";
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
    EXPECT_FALSE(box(tree)->getSelectedState());

    setSeeds(12);
    tap("CheckBox_zzan01");
    ASSERT_EQ(net.count(), before + 1);
    EXPECT_EQ(net.path(before), ZhuFuShu::kPath);
    EXPECT_NE(net.body(before).find("caozuo=1"), std::string::npos) << net.body(before);
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), 12) << "seeds go only when the server agrees";
    net.answer(before, reply("种植成功", now + 5 + 1000, now + 5));
    advance(kFrame);
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), 2);
    EXPECT_EQ(player->getZhufutime(), now + 1005);
    EXPECT_EQ(player->serverTime, now + 5);
    EXPECT_EQ(box(tree)->getTag(), ZhuFuShu::kGrowing);
    EXPECT_FALSE(box(tree)->isBright());
    EXPECT_EQ(text(tree, "Label_zzsj02"), "16:40");
    EXPECT_TRUE(isEmailFlag);
    play(1.0f);
    drawScene("ZhuFuShuTest.growing.png");

    // A growing tree's box does nothing; long waits read in hours.
    tap("CheckBox_zzan01");
    EXPECT_EQ(net.count(), before + 1);
    player->setZhufutime(player->serverTime + 3725);
    advance(kFrame);
    EXPECT_EQ(text(tree, "Label_zzsj02"), "1:02:05");
}

TEST_F(ZhuFuShuTest, ARipeTreeIsHarvestedForOneDrawnReward)
{
    player->setZhufutime(now - 1);
    ZhuFuShu* tree = open();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(box(tree)->getTag(), ZhuFuShu::kRipe);
    EXPECT_TRUE(box(tree)->getSelectedState());
    EXPECT_TRUE(shownWidget(tree, "Image_57"));
    drawScene("ZhuFuShuTest.ripe.png");

    isEmailFlag = false;
    const int diamonds = player->getZuanshi();
    drawnValue = 99; // the last row of the table's odds (100 in all): 100 diamonds
    setGameRandom(fixedDraw);
    const size_t before = net.count();
    tap("CheckBox_zzan01");
    ASSERT_EQ(net.count(), before + 1);
    EXPECT_NE(net.body(before).find("caozuo=0"), std::string::npos) << net.body(before);
    net.answer(before, reply("收获成功", -1, now + 10));
    EXPECT_EQ(player->getZuanshi(), diamonds + 100);
    ASSERT_NE(tree->getRewardRoot(), nullptr);
    EXPECT_EQ(text(tree->getRewardRoot(), "Label_name"), "钻石X100");
    EXPECT_TRUE(isEmailFlag);
    play(0.5f);
    drawScene("ZhuFuShuTest.harvest.png");
    tap("Button_crbb");
    play(0.5f);
    EXPECT_EQ(tree->getRewardRoot(), nullptr);
    EXPECT_EQ(box(tree)->getTag(), ZhuFuShu::kEmpty);
}

TEST_F(ZhuFuShuTest, RefusalsAndFailuresChangeNothingButTheBox)
{
    player->setZhufutime(now + 100);
    setSeeds(20);
    ZhuFuShu* tree = open();
    ASSERT_NE(tree, nullptr);
    player->setZhufutime(now - 1);
    advance(kFrame);
    isEmailFlag = false;
    const size_t before = net.count();
    tap("CheckBox_zzan01");
    net.answer(before, reply("时间还没到", now + 50, now));
    EXPECT_EQ(player->getZhufutime(), now + 50);
    EXPECT_FALSE(isEmailFlag) << "a refusal lights no mail badge";
    EXPECT_EQ(tree->getRewardRoot(), nullptr);

    player->setZhufutime(now - 1);
    advance(kFrame);
    tap("CheckBox_zzan01");
    net.fail(before + 1);
    EXPECT_EQ(player->getZhufutime(), now - 1);
    EXPECT_EQ(player->getDaoju(ZhuFuShu::kSeedProp), 20);
}

TEST_F(ZhuFuShuTest, TheDrawWalksTheRunningSumOfTheOdds)
{
    // The game's table: odds 13, 8, 4, 10, ... summing to 100.
    struct Case {
        int r;
        int row;
    };
    for (const Case& c : {Case{0, 1}, Case{12, 1}, Case{13, 2}, Case{20, 2}, Case{21, 3}, Case{99, 17}}) {
        EXPECT_EQ(ZhuFuShu::rewardRow(c.r), c.row) << c.r;
    }
    for (int r = 0; r < 100; ++r) {
        EXPECT_NE(ZhuFuShu::rewardRow(r), 0) << "draw " << r << " wins nothing";
    }
}

} // namespace
