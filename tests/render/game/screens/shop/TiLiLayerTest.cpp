/*
 * Covers the stamina pop-up: using and buying its two items, the continue button, the countdown
 * and the way back to the level start. Tests set stamina, stock, diamonds and allowance through
 * the ShopScreen helpers, tap the pop-up's buttons and compare the player's figures with the
 * labels. The fixture's popup pointer feeds its lookup helpers, so it has to be set before they
 * are used. Some labels and the continue button follow the player's data only with the next frame,
 * hence the short advances before they are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Color3B.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/ScrollView.h"
#include "game/screens/social/EmailLayer.h"
#include "game/root/GameScene.h"
#include "game/level/PauseLayer.h"
#include "game/screens/shop/ShangDian.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/screens/shop/TiLiLayer.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::ui::Widget;
using shoptest::ShopScreenTest;

class TiLiLayerTest : public ShopScreenTest {
protected:
    TiLiLayer* open()
    {
        root->showTiLi();
        popup = only<TiLiLayer>();
        // A fatal assertion is not possible in a function that returns a value, so a missing
        // pop-up is only recorded here.
        EXPECT_NE(popup, nullptr);
        advance(0.0f);
        return popup;
    }
    // Both item panels hold widgets with the same names, such as the stock label, so the search
    // goes through the panel first.
    Widget* inPanel(const char* panel, const char* name) const { return seek(seek(popup, panel), name); }
    std::string count(const char* panel) const { return text(seek(popup, panel), "AtlasLabel_tlsl01"); }
    // The item pictures flying to the stamina counter.
    int flights() const
    {
        int n = 0;
        for (engine::Node* child : popup->getChildren()) {
            n += child->getLocalZOrder() == TiLiLayer::kFlightZ ? 1 : 0;
        }
        return n;
    }

    TiLiLayer* popup = nullptr;
};

TEST_F(TiLiLayerTest, AnItemGivesItsStaminaAtTheTapAndItsPictureFlies)
{
    // 29 is one below the full 30, the highest stamina at which an item can still be used. The
    // large item gives 30, so the result is 59.
    setTili(29);
    setStock(5, 2);
    setStock(6, 3);
    open();
    EXPECT_EQ(popup->getName(), GameScene::kTiLiName);
    EXPECT_EQ(popup->getLocalZOrder(), GameScene::kZPopupHigh);
    EXPECT_EQ(count("Image_tljm02"), "2");
    EXPECT_EQ(text(popup, "AtlasLabel_tidqzi"), "29:30");
    drawScene("TiLiLayerTest.png");

    tapOn(inPanel("Image_tljm02", "Button_tlsyd"));
    EXPECT_EQ(player()->getTili(), 59) << "one use may pass 30";
    EXPECT_EQ(player()->getDaoju(5), 1);
    EXPECT_EQ(count("Image_tljm02"), "1");
    EXPECT_EQ(flights(), 1);
    advance(0.0f);
    advance(0.35f);
    advance(0.0f);
    EXPECT_EQ(flights(), 0) << "the picture lands and goes";
    EXPECT_EQ(text(popup, "AtlasLabel_tidqzi"), "59:30");

    nextPrompt();
    // At 59 the stamina is above full, so the small item is refused with a prompt.
    tapOn(inPanel("Image_tljm01", "Button_tlsyx"));
    EXPECT_EQ(prompted(root), word("tiliyiman"));
    EXPECT_EQ(player()->getDaoju(6), 3) << "full: the item stays";
    EXPECT_EQ(flights(), 0);
}

TEST_F(TiLiLayerTest, TwoQuickSmallItemsEachGiveOneAndNoneLeftDoesNothing)
{
    setTili(20);
    setStock(6, 2);
    open();
    tapOn(inPanel("Image_tljm01", "Button_tlsyx"));
    // No frame passes between the two taps, so the first picture is still flying when the second
    // item is used. Each gives 1: 20 becomes 22. The third tap finds no stock and changes nothing.
    tapOn(inPanel("Image_tljm01", "Button_tlsyx"));
    EXPECT_EQ(player()->getTili(), 22);
    EXPECT_EQ(flights(), 2);
    EXPECT_EQ(count("Image_tljm01"), "0");
    tapOn(inPanel("Image_tljm01", "Button_tlsyx"));
    EXPECT_EQ(player()->getTili(), 22);
    EXPECT_EQ(player()->getDaoju(6), 0);
}

TEST_F(TiLiLayerTest, ContinueIsLiveAboveFourStamina)
{
    struct Case {
        int tili;
        bool live;
    };
    // Opened before the stamina is set, so the button has to follow changes while the pop-up is
    // showing.
    open();
    Widget* go = seek(popup, "Button_tljx01");
    for (const Case c : {Case{5, true}, Case{4, false}}) {
        SCOPED_TRACE(c.tili);
        setTili(c.tili);
        advance(0.1f);
        EXPECT_EQ(go->isEnabled(), c.live);
        const engine::Color3B colour = go->getColor();
        // 255 leaves the picture's own colours, 100 darkens all three channels alike.
        const int expected = c.live ? 255 : 100;
        EXPECT_EQ(colour.r, expected);
        EXPECT_EQ(colour.g, expected);
        EXPECT_EQ(colour.b, expected);
    }
}

TEST_F(TiLiLayerTest, TheCountdownShowsTheTimeUntilStaminaIsFull)
{
    setTili(28);
    for (int second = 0; second < 100; ++second) {
        root->update(1.0f);
    }
    ASSERT_EQ(root->getStaminaSeconds(), 100);
    setStock(5, 1);
    open();
    // 18:20 is 1100 s: the two missing points take 600 s each, 1200 s in all, less the 100 s
    // already counted.
    EXPECT_EQ(text(popup, "Label_tlhfsj01"), "18:20后体力回满");

    // Full again while the clock counts: the pop-up says so at once.
    tapOn(inPanel("Image_tljm02", "Button_tlsyd"));
    // The item took the stamina from 28 to 58, past full, so the countdown gives way to the full
    // text.
    root->update(1.0f);
    advance(0.1f);
    EXPECT_EQ(text(popup, "Label_tlhfsj01"), word("tiliyiman"));
}

// The shop's price of the potion, as its row shows it.
TEST_F(TiLiLayerTest, TheLargeItemCostsTheShopsPriceWithinTheAllowance)
{
    root->showShangDian(nullptr, false);
    ShangDian* shop = only<ShangDian>();
    ASSERT_NE(shop, nullptr);
    advance(0.0f);
    auto* shelf = dynamic_cast<engine::ui::ScrollView*>(seek(shop, "ScrollView_list1"));
    ASSERT_NE(shelf, nullptr);
    std::vector<Widget*> rows;
    for (engine::Node* child : shelf->getInnerContainer()->getChildren()) {
        auto* row = dynamic_cast<Widget*>(child);
        // Other children of the shelf and hidden rows are left out, so that what remains lines up
        // with the shop's props.
        if (row != nullptr && row->getName() == "Image_list_1" && row->isVisible()) {
            rows.push_back(row);
        }
    }
    const std::vector<propData>& props = shop->getProps();
    // Row k is read as the price of props[k], so the two lists must have the same length before
    // the loop indexes both.
    ASSERT_EQ(rows.size(), props.size());
    std::string shopPrice;
    for (size_t k = 0; k < props.size(); ++k) {
        if (props[k].id == 5) {
            shopPrice = text(rows[k], "AtlasLabel_jiage");
        }
    }
    root->removeChild(shop);
    // An empty text would make std::stoi below throw.
    ASSERT_FALSE(shopPrice.empty()) << "the shop sells the potion";
    const int price = std::stoi(shopPrice);

    setStock(5, 0);
    setAllowance(5, 1);
    // One diamond short while the allowance is still 1, so the shortage alone stops the sale.
    setDiamonds(price - 1);
    open();
    EXPECT_EQ(text(popup, "Label_tl_price"), shopPrice) << "one price in the shop and here";
    Widget* buy = inPanel("Image_tljm02", "Button_tlgm01");
    tapOn(buy);
    EXPECT_NE(root->getChildByName(GameScene::kLibaoName), nullptr) << "diamonds are tested first";
    EXPECT_EQ(player()->getDaoju(5), 0);
    root->removeLibao();
    advance(0.0f);
    nextPrompt();

    // Exactly the price is enough: it leaves 0 diamonds and uses up the single allowance.
    setDiamonds(price);
    tapOn(buy);
    EXPECT_EQ(player()->getDaoju(5), 1);
    EXPECT_EQ(player()->getZuanshi(), 0);
    EXPECT_EQ(allowance(5), 0);
    EXPECT_EQ(count("Image_tljm02"), "1");
    EXPECT_EQ(prompted(popup), word("goumaichenggong"));
    advance(0.1f);
    EXPECT_EQ(text(popup, "Label_tlgmcs01"), word("goumaicishudashangxian"));
    nextPrompt();

    // Diamonds are tested before the allowance, so there must be enough of them here for the
    // allowance prompt to be reached.
    setDiamonds(30);
    tapOn(buy);
    EXPECT_EQ(prompted(popup), word("goumaicishudashangxian"));
    EXPECT_EQ(player()->getZuanshi(), 30);
    EXPECT_EQ(player()->getDaoju(5), 1);
}

// The shortage pop-up sells the large potion at the shop table's price: a cell that holds
// no price (empty, blank, words, negative) sells it for nothing no more than the shop does.
TEST_F(TiLiLayerTest, TheLargeItemWithoutAReadablePriceIsNotSold)
{
    for (const char* price : {"", "  ", "cheap", "-20"}) {
        SCOPED_TRACE(std::string("price \"") + price + "\"");
        const std::string table = std::string("<RECORDS><RECORD id=\"5\" name=\"a\" buyrestrictions=\"1\" price=\"")
            + price + "\" icon=\"daoju205.png\"/></RECORDS>";
        // Feeds a one-row table with the unusable price into the loaded data; it has to happen
        // before open(), where the price is read.
        ASSERT_TRUE(SXmlManage::getInstance()
                        ->getXml("xml/sdProp.xml")
                        ->parse(reinterpret_cast<const unsigned char*>(table.data()), table.size()));
        setStock(5, 0);
        setAllowance(5, 1);
        setDiamonds(30);
        // The capture starts before the pop-up opens, because the message is written during
        // opening.
        testsupport::LogCapture log;
        open();
        EXPECT_TRUE(log.contains(std::string("data table xml/sdProp.xml, row 5, column price: \"") + price
            + "\" is no price (a whole number from 1 to 10000000); it is not sold"));
        EXPECT_EQ(popup->getLargePrice(), SXml::kNoPrice);
        EXPECT_EQ(text(popup, "Label_tl_price"), "");
        Widget* buy = inPanel("Image_tljm02", "Button_tlgm01");
        EXPECT_FALSE(buy->isVisible());
        // The buy button is hidden, so the handler is called directly to show that it refuses the
        // sale as well.
        popup->menuCallBack(buy, Widget::TouchEventType::ENDED);
        EXPECT_EQ(player()->getDaoju(5), 0);
        EXPECT_EQ(player()->getZuanshi(), 30);
        EXPECT_EQ(allowance(5), 1);
        // The next round looks for the only pop-up of its type, so this one has to be gone first.
        popup->removeFromParent();
        advance(0.0f);
    }
}

TEST_F(TiLiLayerTest, TheFreeButtonOpensTheMailBoxOnItsStaminaPage)
{
    open();
    tapOn(inPanel("Image_tljm01", "Button_mfhd01"));
    EmailLayer* mail = only<EmailLayer>();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->getTab(), 2) << "the free-stamina page";
    EXPECT_EQ(only<TiLiLayer>(), popup) << "it stays beneath";
}

TEST_F(TiLiLayerTest, ContinueFromTheLevelStartShowsItsPanelAgain)
{
    loadToMenu();
    // 3 stamina is too little for the level, so its start button brings up this pop-up instead.
    setTili(3);
    setStock(5, 1);
    player()->setDangqianGuanka(1);
    root->showGuankaInfo(1);
    advance(0.0f);
    advance(0.4f);
    renderFrame(scene);
    tapOn(root->getPauseLayer(), "Button_14_quding");
    ASSERT_NE(only<TiLiLayer>(), nullptr);
    // The level start opened the pop-up, not open(), so the pointer used by inPanel() is set by
    // hand.
    popup = only<TiLiLayer>();
    advance(0.0f);
    tapOn(inPanel("Image_tljm02", "Button_tlsyd"));
    // 3 + 30 = 33, enough to light the continue button.
    EXPECT_EQ(player()->getTili(), 33);
    advance(0.1f); // the next frame lights the continue button
    tapOn(popup, "Button_tljx01");
    advance(0.0f);
    EXPECT_EQ(only<TiLiLayer>(), nullptr);
    EXPECT_TRUE(root->getPauseLayer()->isVisible());
    EXPECT_EQ(root->getPauseLayer()->getCurLayer(), 14) << "the level start";

    // From elsewhere the pop-up only goes.
    root->getPauseLayer()->setVisible(false);
    // With the level panel hidden beforehand, the check at the end shows that closing the pop-up
    // does not bring it back.
    open();
    tapOn(popup, "Button_guanbi");
    advance(0.0f);
    EXPECT_EQ(only<TiLiLayer>(), nullptr);
    EXPECT_FALSE(root->getPauseLayer()->isVisible());
}

} // namespace
