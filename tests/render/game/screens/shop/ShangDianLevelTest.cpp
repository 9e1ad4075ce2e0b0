/*
 * Plays a purchase begun in a running level: tapping a prop button without stock puts the shop
 * among the level's children and pauses the level. pressEmptyProp brings that about and returns
 * the shop; the tests then buy or close, and check the pause, the stock and the diamonds. The
 * level runs on once the panel has sold or been closed, while a purchase short of diamonds leaves
 * it paused.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Scene.h"
#include "game/screens/shop/ShangDian.h"
#include "tests/render/game/level/LevelPlayTest.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"

namespace {

using engine::ui::Widget;

// A purchase from a level's prop button: the level waits in the shop and goes on after.
class ShangDianLevelTest : public shoptest::ShopScreen<leveltest::LevelPlayTest> {
protected:
    // The prop button of that number, tapped with no stock left.
    ShangDian* pressEmptyProp(int n)
    {
        clearLoadingOverlays();
        setStock(n, 0);
        root->refreshDaoju();
        renderFrame(scene);
        tapOn(widget("Button_daoju0" + std::to_string(n)));
        ShangDian* shop = nullptr;
        for (engine::Node* child : level->getChildren()) {
            // Children of other types keep the earlier find, so a level without a shop gives null,
            // which the tests assert against.
            shop = dynamic_cast<ShangDian*>(child) != nullptr ? dynamic_cast<ShangDian*>(child) : shop;
        }
        advance(0.0f);
        renderFrame(scene);
        return shop;
    }
    std::string propCount(int n) const
    {
        return text(widget("Button_daoju0" + std::to_string(n)), "AtlasLabel_djs02");
    }
};

TEST_F(ShangDianLevelTest, TheLevelWaitsInTheShopAndGoesOnWithTheNewCount)
{
    setDiamonds(25);
    ShangDian* shop = pressEmptyProp(1);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(level->getIsPause());
    EXPECT_TRUE(shop->isDirect());
    EXPECT_FALSE(shown(shop, "Panel_sd03")) << "only the purchase panel";
    EXPECT_TRUE(shown(shop, "Panel_sdgm"));
    drawScene("ShangDianLevelTest.png");

    play(1.0f);
    EXPECT_TRUE(level->getIsPause()) << "paused while the shop is shown";
    // The panel opens at a count of 1 and one plus makes it 2: 25 diamonds become 5, so one prop
    // costs 10.
    tapOn(shop, "Button_gmja01");
    tapOn(shop, "Button_shgm03");
    EXPECT_EQ(player()->getDaoju(1), 2);
    EXPECT_EQ(player()->getZuanshi(), 5);
    EXPECT_FALSE(level->getIsPause());
    EXPECT_EQ(propCount(1), "2");
    // The pause ends with the purchase itself, but the shop is looked for among the children after
    // one more step.
    advance(0.0f);
    for (engine::Node* child : level->getChildren()) {
        EXPECT_EQ(dynamic_cast<ShangDian*>(child), nullptr) << "the shop left";
    }
}

TEST_F(ShangDianLevelTest, ClosingThePanelOrTooFewDiamondsKeepTheStock)
{
    setDiamonds(3);
    ShangDian* shop = pressEmptyProp(2);
    ASSERT_NE(shop, nullptr);
    tapOn(shop, "Button_shgm03");
    EXPECT_NE(root->getChildByName(GameScene::kLibaoName), nullptr);
    EXPECT_TRUE(level->getIsPause()) << "short of diamonds the panel stays";
    EXPECT_EQ(player()->getDaoju(2), 0);
    root->removeLibao();
    advance(0.0f);

    tapOn(shop, "Button_goumaiguanbi");
    EXPECT_FALSE(level->getIsPause());
    EXPECT_EQ(player()->getZuanshi(), 3);
    EXPECT_EQ(player()->getDaoju(2), 0);
}

} // namespace
