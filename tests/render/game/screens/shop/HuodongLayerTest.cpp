/*
 * Checks the activities hub: which tiles carry a dot, and that tapping tiles 1 to 6 opens the
 * matching screen while the hub goes away. The tests write player fields, run tick() so that the
 * root layer recomputes its flags, then open the hub and inspect its nodes. That order matters,
 * because an open hub keeps the dots it was built with; a later change is seen by closing the hub
 * and opening it again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/screens/shop/ChaoZhiTaoCan.h"
#include "game/screens/shop/ChouZuanShi.h"
#include "game/screens/shop/EverydayPay.h"
#include "game/screens/menu/GameMenu.h"
#include "game/root/GameScene.h"
#include "game/screens/shop/HuodongLayer.h"
#include "game/screens/shop/QianDaoLayer.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/screens/home/ZhuFuShu.h"
#include "tests/render/game/screens/shop/ActivityScreenTest.h"

namespace {

using activitytest::ActivityScreenTest;

class HuodongLayerTest : public ActivityScreenTest {
protected:
    bool dot(HuodongLayer* hub, int tile)
    {
        return shown(find(hub, "Button_hd0" + std::to_string(tile)), "Image_hongdian");
    }
    // Player state with no activity due: signed today, no draws affordable, no gifts.
    void nothingDue()
    {
        player()->qiandaoState = 2;
        player()->chouzuanshiNum = 5;
        for (auto& gift : player()->everydaypayList) {
            gift.state = 0;
        }
        setStock(7, 0);
        player()->setZhufutime(-1);
    }
    // One tick of the root layer's one-second clock, which recomputes the flags.
    void tick() { root->updateShijian(1.0f); }
};

TEST_F(HuodongLayerTest, OnlyTheDueActivitiesShowTheirDotsAsTheyWereWhenTheHubOpened)
{
    nothingDue();
    ASSERT_FALSE(player()->everydaypayList.empty());
    // Everything was cleared first, so this one tier is the sole reason for a dot, and the loop
    // below expects it on tile 1 alone. The tick must follow the change and precede openHub().
    player()->everydaypayList.front().state = 1; // a reached daily top-up tier
    tick();
    HuodongLayer* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getLocalZOrder(), GameScene::kZPopup);
    for (int tile = 1; tile <= HuodongLayer::kTiles; ++tile) {
        EXPECT_EQ(dot(hub, tile), tile == 1) << tile;
    }
    drawScene("HuodongLayerTest.png");

    // Due now, but the open hub keeps the dots it was built with.
    player()->qiandaoState = 1;
    tick();
    EXPECT_FALSE(dot(hub, 4));
    tapOn(hub, "Button_guanbi");
    advance(0.0f);
    hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(dot(hub, 4)) << "not signed today";
    EXPECT_FALSE(dot(hub, 2));
    EXPECT_FALSE(dot(hub, 3));
}

TEST_F(HuodongLayerTest, EachTileOpensItsActivityAndClosesTheHub)
{
    struct Case {
        int tile;
        std::function<bool()> opened;
    };
    const Case cases[] = {
        {1, [this] { return only<EverydayPay>() != nullptr; }},
        {2, [this] { return root->getChildByName(GameScene::kLibaoName) != nullptr; }},
        {3, [this] { return only<ChaoZhiTaoCan>() != nullptr; }},
        {4, [this] { return only<QianDaoLayer>() != nullptr; }},
        {5, [this] { return only<ZhuFuShu>() != nullptr; }},
        {6, [this] { return only<ChouZuanShi>() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        HuodongLayer* hub = openHub();
        ASSERT_NE(hub, nullptr);
        tapOn(hub, "Button_hd0" + std::to_string(c.tile));
        EXPECT_TRUE(c.opened());
        // The tap itself hides the hub, and the node leaves the tree by the next advance(). Don't
        // use the hub pointer after that call.
        EXPECT_FALSE(hub->isVisible()) << "the hub goes at once";
        advance(0.0f);
        EXPECT_EQ(only<HuodongLayer>(), nullptr);
        // Back to the bare menu for the next tile.
        for (engine::Node* child : std::vector<engine::Node*>(root->getChildren().begin(), root->getChildren().end())) {
            // The loop walks a copy of the child list, because removeFromParent() changes the list
            // itself. The cast spares nodes at pop-up height or above that are not a MenuLayer.
            if (child->getLocalZOrder() >= GameScene::kZPopup && dynamic_cast<MenuLayer*>(child) != nullptr) {
                child->removeFromParent();
            }
        }
        net.clear();
    }
}

} // namespace
