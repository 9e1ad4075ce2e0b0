/*
 * Checks the root layer's functions that open a screen: each must add one child of the right type,
 * at its z order and under its name. A table drives that common check, opening, inspecting and
 * removing one screen per row so that no row disturbs the next. The other tests cover what the
 * table can't show: second openings, closed screens being forgotten, the point where pop-ins
 * start, and a pop-up that closes at the end of its frame. They all act on the root layer held by
 * the fixture and read the outcome from its children or getters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/screens/shop/ChaoZhiTaoCan.h"
#include "game/screens/shop/ChouZuanShi.h"
#include "game/screens/shop/EverydayPay.h"
#include "game/level/GameLayer.h"
#include "game/core/GameTools.h"
#include "game/screens/menu/GongGaoLayer.h"
#include "game/screens/shop/GuangGaoLayer.h"
#include "game/screens/social/HaoYouLayer.h"
#include "game/screens/shop/HuodongLayer.h"
#include "game/screens/shop/JingBibuzu.h"
#include "game/screens/shop/MeiRiDengLu.h"
#include "game/screens/shop/QianDaoLayer.h"
#include "game/screens/shop/ShangDian.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/shop/ShenmiLayer.h"
#include "game/screens/social/ShiPuLayer.h"
#include "game/screens/shop/ShopScene.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/screens/shop/TiLiLayer.h"
#include "game/screens/home/ZhuFuShu.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using roottest::RootLayerTest;

// newest() relies on a fresh child standing at the back of the list, so read it before another
// child is added or the children are sorted by z order. The list must not be empty, as back()
// needs an element.
class GameSceneOpenersTest : public RootLayerTest {
protected:
    // The newest child of the root layer.
    engine::Node* newest() const { return root->getChildren().back(); }
};

// Passed as a plain function, is<X> lets a table row name its screen type without a lambda. A null
// node gives false, and a class derived from Screen passes too.
template <class Screen>
bool is(const engine::Node* node)
{
    return dynamic_cast<const Screen*>(node) != nullptr;
}

TEST_F(GameSceneOpenersTest, EachOpenerAddsItsScreenAtItsPlaceUnderItsName)
{
    // opener only labels a failure; z and name are what the added screen must carry, where an
    // empty name means it was left unnamed.
    struct Case {
        const char* opener;
        std::function<void()> open;
        std::function<bool(const engine::Node*)> kind;
        int z;
        const char* name;
    };
    // showShouChong and showShouChongLiBao both give a ShouChongLiBaoLayer named "libaoLayer", at
    // z 5 and z 11. An open one blocks the next, so these rows work only because each screen is
    // removed before the following row.
    const Case cases[] = {
        {"showGongGao", [this] { root->showGongGao(); }, is<GongGaoLayer>, 2, "gamemenu"},
        {"showShiPu", [this] { root->showShiPu(3); }, is<ShiPuLayer>, 3, ""},
        {"createShengJi", [this] { root->createShengJi(); }, is<ShengJi>, 3, "gamemenu"},
        {"showZhuangYuan", [this] { root->showZhuangYuan(); }, is<ZhuangYuanLayer>, 5, "gamemenu"},
        {"showShenmi", [this] { root->showShenmi(); }, is<ShenmiLayer>, 10, "gamemenu"},
        {"showShopScene", [this] { root->showShopScene(nullptr); }, is<ShopScene>, 5, ""},
        {"showMeiRiDengLu", [this] { root->showMeiRiDengLu(nullptr); }, is<MeiRiDengLu>, 5, "gamemenu"},
        {"showShangDian", [this] { root->showShangDian(nullptr, true); }, is<ShangDian>, 5, "gamemenu"},
        {"showShangDian, first page", [this] { root->showShangDian(nullptr, false); }, is<ShangDian>, 5, "gamemenu"},
        {"showHuodong", [this] { root->showHuodong(nullptr); }, is<HuodongLayer>, 5, "gamemenu"},
        {"showEverydayPay", [this] { root->showEverydayPay(); }, is<EverydayPay>, 5, "gamemenu"},
        {"showShouChong", [this] { root->showShouChong(); }, is<ShouChongLiBaoLayer>, 5, "libaoLayer"},
        {"showChaoZhiTaoCan", [this] { root->showChaoZhiTaoCan(); }, is<ChaoZhiTaoCan>, 5, "gamemenu"},
        {"showQianDao", [this] { root->showQianDao(); }, is<QianDaoLayer>, 5, "gamemenu"},
        {"showZhuFuShu", [this] { root->showZhuFuShu(); }, is<ZhuFuShu>, 5, "gamemenu"},
        {"showChouZuanShi", [this] { root->showChouZuanShi(); }, is<ChouZuanShi>, 5, "gamemenu"},
        {"showTiLi", [this] { root->showTiLi(); }, is<TiLiLayer>, 6, "TiLiLayer"},
        {"showHaoYou", [this] { root->showHaoYou(nullptr); }, is<HaoYouLayer>, 6, "gamemenu"},
        {"showGuangGao", [this] { root->showGuangGao(); }, is<GuangGaoLayer>, 9, "gamemenu"},
        {"showJinbiBuzu", [this] { root->showJinbiBuzu(false); }, is<JingBibuzu>, 10, "jinbiLayer"},
        {"showShouChongLiBao", [this] { root->showShouChongLiBao(3, false, 5); }, is<ShouChongLiBaoLayer>, 11,
            "libaoLayer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        // Counted afresh in each row, since the root layer has other children, such as the start
        // screen, before anything is opened.
        const ssize_t before = root->getChildrenCount();
        c.open();
        // The overlay is a child of the root layer as well: left up, it would make the count
        // before + 2 and could be the node that newest() returns.
        root->hideDengDai(); // a screen that asks the server at once shows the waiting overlay
        ASSERT_EQ(root->getChildrenCount(), before + 1);
        engine::Node* screen = newest();
        EXPECT_TRUE(c.kind(screen));
        EXPECT_EQ(screen->getLocalZOrder(), c.z);
        EXPECT_EQ(screen->getName(), c.name);
        screen->removeFromParent();
    }
}

TEST_F(GameSceneOpenersTest, TheGardenAndTheMarketOpenOnceAndAreForgottenWhenTheyClose)
{
    root->showZhuangYuan();
    root->showZhuangYuan();
    root->showShenmi();
    root->showShenmi();
    ASSERT_EQ(children<ZhuangYuanLayer>().size(), 1u);
    ASSERT_EQ(children<ShenmiLayer>().size(), 1u);
    EXPECT_EQ(root->getZhuangYuan(), only<ZhuangYuanLayer>());

    // The getter is asked only after the pool is drained, when the closed screen is gone. It must
    // give null then, or the next showZhuangYuan() would find a stale pointer instead of building
    // a screen.
    only<ZhuangYuanLayer>()->removeFromParent();
    drainPool();
    EXPECT_EQ(root->getZhuangYuan(), nullptr);
    root->showZhuangYuan();
    EXPECT_EQ(children<ZhuangYuanLayer>().size(), 1u);
    // Here the market is forgotten on request, without the test closing it first.
    root->clearShenmi();
    EXPECT_EQ(root->getShenmi(), nullptr);
}

TEST_F(GameSceneOpenersTest, OneUpgradeScreenAtMostAndShowingMakesOneWhenNoneIsOpen)
{
    // The loading makes the play layer; before its first step getGameLayer() gives null.
    runLoadingSteps();
    GameLayer* level = root->getGameLayer();
    // Set running so that the pause seen below comes from opening the upgrades.
    level->setIsPause(false);
    root->createShengJi();
    ShengJi* upgrades = root->getShengJi();
    ASSERT_NE(upgrades, nullptr);
    // Hidden by hand, so that being visible again shows that showShengJi() brought back the
    // existing screen.
    upgrades->setVisible(false);
    root->showShengJi();
    EXPECT_TRUE(upgrades->isVisible());
    EXPECT_TRUE(level->getIsPause());
    root->createShengJi();
    EXPECT_EQ(children<ShengJi>().size(), 1u) << "a second opening shows the one there is";

    upgrades->removeFromParent();
    drainPool();
    EXPECT_EQ(root->getShengJi(), nullptr) << "a closed screen is forgotten";
    root->showShengJi();
    ASSERT_EQ(children<ShengJi>().size(), 1u);
    EXPECT_EQ(root->getShengJi(), children<ShengJi>().front());
}

TEST_F(GameSceneOpenersTest, PopInsStartAtTheTappedNodeOrTheCentre)
{
    engine::Node* button = engine::Node::create();
    button->setPosition(engine::Vec2(100.0f, 40.0f));
    root->addChild(button);

    // The two expected points differ, so a change is visible: no node gives (425, 255), the button
    // gives its own (100, 40).
    root->showEmail(nullptr);
    EXPECT_EQ(GameTools::getPopPosition(), engine::Vec2(425.0f, 255.0f));
    root->showHuodong(button);
    EXPECT_EQ(GameTools::getPopPosition(), engine::Vec2(100.0f, 40.0f));
    root->showHaoYou(nullptr);
    EXPECT_EQ(GameTools::getPopPosition(), engine::Vec2(425.0f, 255.0f));
    root->showShopScene(nullptr);
    EXPECT_EQ(GameTools::getPopPosition(), engine::Vec2(425.0f, 255.0f)) << "no widget: the position stays";
    root->showShopScene(button);
    EXPECT_EQ(GameTools::getPopPosition(), engine::Vec2(100.0f, 40.0f));
    EXPECT_EQ(children<ShopScene>().size(), 1u) << "the kept shop is added once";
    // The position is held by GameTools, not by the root layer, and outlives this test, so zero is
    // put back.
    GameTools::setPopPosition(engine::Vec2::ZERO);
}

TEST_F(GameSceneOpenersTest, AShortagePopUpIsNotStackedAndRemoveLibaoClosesItAtTheFrameEnd)
{
    // With no pop-up open, this must simply return.
    root->removeLibao();
    // Three requests through two openers leave one pop-up, because an open one makes the later
    // requests do nothing.
    root->showShouChongLiBao(2, false, 1);
    root->showShouChongLiBao(2, false, 0);
    root->showShouChong();
    ASSERT_EQ(children<ShouChongLiBaoLayer>().size(), 1u);
    root->removeLibao();
    EXPECT_FALSE(only<ShouChongLiBaoLayer>()->isVisible()) << "closed at once...";
    EXPECT_EQ(root->getChildByName(GameScene::kLibaoName), nullptr);
    // The closing pop-up can no longer be found by name but is still a child, so until the frame
    // ends there are two: the hidden one and the new one.
    root->showShouChongLiBao(2, true, 0);
    EXPECT_EQ(children<ShouChongLiBaoLayer>().size(), 2u) << "...so a new one may open";
    advance(0.0f);
    EXPECT_EQ(children<ShouChongLiBaoLayer>().size(), 1u) << "...and gone at the end of the frame";

    // The second round asks for each pop-up while both are open, and still one of each remains.
    for (int i = 0; i < 2; ++i) {
        root->showJinbiBuzu(true);
        root->showTiLi();
    }
    EXPECT_EQ(children<JingBibuzu>().size(), 1u);
    EXPECT_EQ(children<TiLiLayer>().size(), 1u);
}

} // namespace
