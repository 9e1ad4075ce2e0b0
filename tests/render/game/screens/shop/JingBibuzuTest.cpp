/*
 * Checks the coin offer, where 10 diamonds buy 20000 coins as long as the day's allowance 9 lasts.
 * The tests set diamonds and allowance, open the pop-up, tap its buy button, then read the
 * player's values, the labels and the prompt. A refused purchase leaves the purse alone: too few
 * diamonds lead to the diamond offer, a spent allowance to a prompt.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/root/GameScene.h"
#include "game/screens/shop/JingBibuzu.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"

namespace {

using shoptest::ShopScreenTest;

class JingBibuzuTest : public ShopScreenTest {
protected:
    JingBibuzu* open()
    {
        root->showJinbiBuzu(false);
        JingBibuzu* popup = only<JingBibuzu>();
        EXPECT_NE(popup, nullptr);
        advance(0.0f);
        return popup;
    }
    void buy(JingBibuzu* popup)
    {
        tapOn(popup, "Button_bxlq01");
        advance(0.0f);
    }
};

TEST_F(JingBibuzuTest, TenDiamondsBuyOneBagOfCoinsAndThePopUpStays)
{
    setDiamonds(10);
    setCoins(500);
    setAllowance(9, 3);
    JingBibuzu* popup = open();
    EXPECT_EQ(popup->getName(), GameScene::kJinbiName);
    EXPECT_EQ(popup->getLocalZOrder(), GameScene::kZShortage);
    EXPECT_EQ(text(popup, "AtlasLabel_gmjbs01"), "20000");
    EXPECT_EQ(text(popup, "AtlasLabel_wjzssz01"), "10");
    EXPECT_EQ(text(popup, "Label_jbgmcs01"), "今日还可购买3次");
    drawScene("JingBibuzuTest.png");

    buy(popup);
    // One purchase gives 500 + 20000 coins, takes 10 - 10 diamonds and lowers the allowance from 3
    // to 2.
    EXPECT_EQ(player()->getJinbi(), 20500);
    EXPECT_EQ(player()->getZuanshi(), 0);
    EXPECT_EQ(allowance(9), 2);
    EXPECT_EQ(prompted(popup), word("goumaichenggong"));
    EXPECT_EQ(only<JingBibuzu>(), popup);
    EXPECT_EQ(text(popup, "AtlasLabel_jinbi"), "20500") << "the labels follow";
    EXPECT_EQ(text(popup, "Label_jbgmcs01"), "今日还可购买2次");
}

TEST_F(JingBibuzuTest, ThreeBagsADayThenTheLimitAndTooFewDiamondsChangeNothing)
{
    setDiamonds(100);
    setAllowance(9, 3);
    JingBibuzu* popup = open();
    for (int i = 0; i < 3; ++i) {
        buy(popup);
        // Moves past the success prompt, so that the prompt read after the fourth tap belongs to
        // that tap.
        nextPrompt();
    }
    EXPECT_EQ(player()->getJinbi(), 60000);
    EXPECT_EQ(text(popup, "Label_jbgmcs01"), word("goumaicishudashangxian"));
    buy(popup);
    EXPECT_EQ(prompted(popup), word("goumaicishudashangxian"));
    // Three bags cost 30 of the 100 diamonds; the refused fourth takes nothing.
    EXPECT_EQ(player()->getZuanshi(), 70);
    EXPECT_EQ(allowance(9), 0);
    nextPrompt();

    // Diamonds are tested first: short of both, the diamond offer opens.
    setDiamonds(9);
    // 9 is one short of the price, and the allowance is already 0, so both conditions fail on this
    // tap.
    buy(popup);
    auto* offer = dynamic_cast<ShouChongLiBaoLayer*>(root->getChildByName(GameScene::kLibaoName));
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(shown(offer, "Image_zsbz"));
    EXPECT_EQ(prompted(root), word("zuanshibuzu"));
    EXPECT_EQ(player()->getZuanshi(), 9);
    EXPECT_EQ(player()->getJinbi(), 60000);
}

TEST_F(JingBibuzuTest, AMissingAllowanceIsNoAllowance)
{
    // No allowance is set here. The 50 diamonds would pay for five bags, so the refusal can only
    // come from the missing entry.
    setDiamonds(50);
    JingBibuzu* popup = open();
    EXPECT_EQ(text(popup, "Label_jbgmcs01"), word("goumaicishudashangxian"));
    buy(popup);
    EXPECT_EQ(player()->getZuanshi(), 50);
    EXPECT_EQ(prompted(popup), word("goumaicishudashangxian"));
}

TEST_F(JingBibuzuTest, ToldItPromptsOnTheRootLayerAndCloseTakesItAway)
{
    root->showJinbiBuzu(true);
    EXPECT_EQ(prompted(root), word("jinbibuzu"));
    JingBibuzu* popup = only<JingBibuzu>();
    ASSERT_NE(popup, nullptr);
    advance(0.0f);
    tapOn(popup, "Button_guanbi01");
    advance(0.0f);
    EXPECT_EQ(only<JingBibuzu>(), nullptr);
}

} // namespace
