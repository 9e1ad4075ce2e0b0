/*
 * Drives the VIP screen through the root layer over a loaded menu. Tests put the level, diamonds
 * and gift states into the shared UserData, then open or reopen the screen and read its widgets by
 * name. One ShopScene object outlives its closings, so what a test does to its panels can carry
 * over to the next opening. Real taps go through touch handling, while press() calls the button
 * handler directly and so also reaches hidden or covered buttons. Moving parts need frames from
 * advance() before their end state can be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/Button.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Widget.h"
#include "game/screens/shop/EverydayPay.h"
#include "game/core/JiangliTip.h"
#include "game/screens/shop/ShopScene.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

// The kept VIP screen over the main menu, with the bundle's five VIP levels.
class ShopSceneTest : public RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the code below would run on a half-built root.
        if (HasFatalFailure()) {
            return;
        }
        loadToMenu();
        shop = root->getShopScene();
        ASSERT_NE(shop, nullptr);
        player = UserData::getInstance();
        ASSERT_EQ(player->vipList.size(), 5u);
    }
    // Opens the screen and lets its pop-in end.
    void open()
    {
        // The zero-length frame comes before the timed one, so the pop-in starts and then gets its
        // 0.25 s; taps and position checks rely on it having ended.
        root->showShopScene(nullptr);
        advance(0.0f);
        advance(0.25f);
    }
    // Takes the screen off the root and shows the same object again, which is how changed player
    // data reaches its labels. The shop pointer stays usable because the root keeps the screen.
    void reopen()
    {
        shop->removeFromParent();
        open();
    }
    Widget* seek(const std::string& name) const { return dynamic_cast<Widget*>(find(shop, name)); }
    // Pages repeat the same widget names, so the search starts at one page; page 0 belongs to VIP
    // 1.
    Widget* onPage(int page, const std::string& name) const
    {
        return dynamic_cast<Widget*>(find(pageView()->getPages().at(page), name));
    }
    engine::ui::PageView* pageView() const { return dynamic_cast<engine::ui::PageView*>(seek("PageView_vipxx01")); }
    // A null widget counts as not shown, so a name that is missing or is no widget gives false as
    // well.
    bool shown(Widget* widget) const { return widget != nullptr && widget->isVisible(); }
    bool shown(const std::string& name) const { return shown(seek(name)); }
    // Skips the hit test and the visibility check of a real tap, so the handler itself has to
    // refuse what is not allowed.
    void press(Widget* button) { shop->buttonEvent(button, Widget::TouchEventType::ENDED); }
    // Gives -1 when there is no such bar, a value that no expected fill from 0 to 100 can match.
    float percent(const std::string& name) const
    {
        const auto* bar = dynamic_cast<const engine::ui::LoadingBar*>(seek(name));
        return bar != nullptr ? bar->getPercent() : -1.0f;
    }
    // Writes the level and the accumulated diamonds straight into the player, without going
    // through setVipLevel(). Gift states are separate keys that a test sets itself, and an open
    // screen is not told of the change.
    void setVip(int level, int accumulated)
    {
        player->vipLevel = level;
        player->setIntForKey("jileivipzuanshi", accumulated);
    }
    // Counts the direct children that carry the celebration's name, so a doubled celebration would
    // show as 2.
    int celebrations() const
    {
        int count = 0;
        for (engine::Node* child : shop->getChildren()) {
            count += child->getName() == ShopScene::kCelebrationName ? 1 : 0;
        }
        return count;
    }

    ShopScene* shop = nullptr;
    UserData* player = nullptr;
};

TEST_F(ShopSceneTest, TheSummaryShowsTheLevelTheNextOneAndTheDiamondsToGo)
{
    // Raises the first level's need from the 60 seen in the privileges test to 100, so that 80
    // accumulated gives a partly filled bar: 80 percent, with 100 - 80 = 20 to go.
    player->vipList[0].czzhuanshi = 100;
    struct Case {
        int level;
        int accumulated;
        const char* next;
        const char* progress;
        float bar;
        const char* toGo;
        bool wordsShown;
    };
    // The accumulated figure is capped at the next level's need: 5000 against 1000 reads
    // 1000:1000, a full bar and 0 to go. Level 5 has no next level, so it names itself, keeps the
    // last need of 10000 and hides the words.
    const Case cases[] = {
        {0, 80, "1", "80:100", 80.0f, "20", true},
        {1, 0, "2", "0:300", 0.0f, "300", true},
        {2, 5000, "3", "1000:1000", 100.0f, "0", true},
        {5, 12000, "5", "10000:10000", 100.0f, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        setVip(c.level, c.accumulated);
        // 5 is the highest level in the cases, so none of them counts as a rise.
        player->vipShownLevel = 5; // no celebration in the way
        reopen();
        EXPECT_EQ(text(shop, "AtlasLabel_m_vipj01"), std::to_string(c.level));
        EXPECT_EQ(text(shop, "Label_viptequlb"), c.next);
        EXPECT_EQ(text(shop, "Label_zgms01"), c.next);
        EXPECT_EQ(text(shop, "AtlasLabel_czz01"), c.progress);
        EXPECT_FLOAT_EQ(percent("ProgressBar_cz01"), c.bar);
        EXPECT_EQ(text(shop, "Label_zgm01"), c.toGo);
        EXPECT_EQ(shown("Image_jileiwenzi"), c.wordsShown);
    }
    // The next level's gift: VIP 1's two items, the other slots empty.
    setVip(0, 0);
    reopen();
    Widget* gift = seek("Image_143");
    EXPECT_EQ(text(find(gift, "Image_dj01"), "AtlasLabel_djs01"), ";2");
    // The slot's tag is the item's id, and 9 is coins, as the tip test shows. The amount in these
    // summary slots has a leading semicolon, which the amounts on the pages do not have.
    EXPECT_EQ(find(gift, "Image_dj02")->getTag(), 9);
    EXPECT_EQ(text(find(gift, "Image_dj02"), "AtlasLabel_djs01"), ";5000");
    EXPECT_FALSE(find(gift, "Image_dj03")->isVisible());
}

TEST_F(ShopSceneTest, EachVipRecordHasItsPageOfPrivilegesAndItsGift)
{
    // Nothing is opened here: the pages must already be filled once the menu has loaded.
    ASSERT_EQ(pageView()->getPages().size(), 5u);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(text(pageView()->getPages().at(page), "Label_vipt01"), std::to_string(page + 1));
        EXPECT_EQ(text(pageView()->getPages().at(page), "Label_viptequlbs"), std::to_string(page + 1));
        // The claim button carries its page index as its tag, one less than the VIP level it
        // belongs to.
        EXPECT_EQ(shop->getLingquButtons().at(page)->getTag(), page);
    }
    // Page index 3 is VIP 4.
    EXPECT_EQ(text(pageView()->getPages().at(3), "AtlasLabel_gmsz01"), "200");
    // VIP 4 shows kinds 1,5,2,4,7,9,10: numbers, a fraction, and on/off privileges.
    const std::vector<std::string> lines = {"1.每日金币购买次数+2", "2.每日体力药水购买次数+2", "3.结算金币1.5倍",
        "4.升级时间缩短20%", "5.开启神秘集市第二页", "6.关卡宝箱奖励翻倍", "7.多次扫荡"};
    EXPECT_FALSE(shown(onPage(3, "Label_tiaojian08")));
    EXPECT_EQ(text(pageView()->getPages().at(4), "Label_tiaojian08"), "8.多次扫荡") << "VIP 5 has eight";
    for (size_t n = 0; n < lines.size(); ++n) {
        EXPECT_EQ(text(pageView()->getPages().at(3), "Label_tiaojian0" + std::to_string(n + 1)), lines[n]);
    }
    EXPECT_EQ(text(pageView()->getPages().at(0), "Label_tiaojian03"), "3.结算金币1.1倍");
    EXPECT_FALSE(shown(onPage(0, "Label_tiaojian04"))) << "VIP 1 shows three kinds";
    EXPECT_TRUE(shown(onPage(3, "Label_tiaojian07")));
    // Gift slots: VIP 1 has two items, VIP 2 three; a copy of page 0 shows no item of it.
    EXPECT_FALSE(shown(onPage(0, "Image_dj03")));
    EXPECT_TRUE(shown(onPage(1, "Image_dj03")));
    EXPECT_EQ(onPage(1, "Image_dj03")->getTag(), 9);
    EXPECT_EQ(text(onPage(1, "Image_dj03"), "AtlasLabel_djs"), "10000");
    EXPECT_FALSE(shown(onPage(1, "Image_dj04")));
    EXPECT_EQ(onPage(3, "Image_dj03")->getTag(), 2001);
}

TEST_F(ShopSceneTest, ThePrivilegesSlideInAndTheArrowsStopAtBothEnds)
{
    setVip(0, 80);
    open();
    Widget* summary = seek("Panel_chongzhi");
    Widget* privileges = seek("Panel_tequan");
    // Both resting places are noted before the slide, because the expected end positions are
    // worked out from them.
    const engine::Vec2 home = summary->getPosition();
    const engine::Vec2 aside = privileges->getPosition();
    tapCentre(seek("Button_tequan"));
    EXPECT_EQ(shop->getShownPanel(), ShopScene::kPrivileges);
    advance(0.0f);
    advance(0.35f);
    EXPECT_EQ(privileges->getPosition(), home);
    // The summary leaves to the side opposite the one the privileges came from, by the same
    // distance. With home.x at 400 and aside.x at 1200 it would end at 800 - 1200 = -400.
    EXPECT_EQ(summary->getPosition(), engine::Vec2(2.0f * home.x - aside.x, aside.y));
    // At level 0 the privileges open on index 0, the page of the next level, VIP 1.
    EXPECT_EQ(shop->getCurrentPage(), 0);
    EXPECT_FALSE(shown("Button_fyy01"));
    EXPECT_TRUE(shown("Image_tpy01"));
    EXPECT_EQ(text(shop, "AtlasLabel_czz02"), "60:60") << "the smaller of needed and accumulated";
    EXPECT_EQ(text(shop, "Label_ljzs01"), "60");

    // The back arrow is hidden on the first page, so only a direct call can show that the handler
    // keeps the lower bound too.
    press(seek("Button_fyy01"));
    EXPECT_EQ(shop->getCurrentPage(), 0) << "the first page stays";
    for (int page = 1; page <= 4; ++page) {
        // Real taps turn the pages one at a time, and each turn gets 0.5 s to finish before the
        // next tap.
        tapCentre(seek("Button_fyz01"));
        advance(0.0f);
        advance(0.5f);
        EXPECT_EQ(shop->getCurrentPage(), page);
    }
    EXPECT_FALSE(shown("Button_fyz01"));
    EXPECT_TRUE(shown("Button_fyy01"));
    EXPECT_TRUE(shown("Image_tpy05"));
    EXPECT_FALSE(shown("Image_tpy01"));
    EXPECT_EQ(text(shop, "AtlasLabel_vipj01"), "5");
    // On the last page the need is 10000, so the smaller figure is now the accumulated 80.
    EXPECT_EQ(text(shop, "AtlasLabel_czz02"), "80:10000");
    press(seek("Button_fyz01"));
    EXPECT_EQ(shop->getCurrentPage(), 4) << "the last page stays";
    drawScene("ShopSceneTest.privileges.png");

    // Closed on the privileges, it opens on the summary again.
    reopen();
    EXPECT_EQ(shop->getShownPanel(), ShopScene::kSummary);
    EXPECT_EQ(summary->getPosition(), home);
    EXPECT_EQ(privileges->getPosition(), aside);
}

TEST_F(ShopSceneTest, AClaimedGiftIsPaidOnceAndAGiftOutOfReachOrPurseIsNot)
{
    setVip(1, 60);
    player->vipShownLevel = 1;
    // Gift states as the rows use them: 0 is not reached, 1 can be claimed, 2 is claimed. VIP 1's
    // gift costs 10 diamonds, so 9 is one short and 10 leaves exactly 0.
    struct Case {
        const char* what;
        int state;
        int diamonds;
        int diamondsAfter;
        int stateAfter;
        bool topUpTip;
        bool shortage;
    };
    const Case cases[] = {
        {"not reached", 0, 100, 100, 0, true, false},
        {"claimed before", 2, 100, 100, 2, false, false},
        {"one diamond short", 1, 9, 9, 1, false, true},
        {"exactly the price", 1, 10, 0, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->setIntForKey("lingquVIP_1", c.state);
        player->setIntForKey("zuanshi", c.diamonds);
        // The starting coins and potions are not set by the test, so they are read here and only
        // the difference is checked.
        const int coins = player->getJinbi();
        const int potions = player->getDaoju(5);
        reopen();
        // The same screen serves every row, so the tip is hidden by hand; one left over from the
        // first row would otherwise look like a new one.
        seek("Panel_czts")->setVisible(false);
        engine::ui::Button* claim = shop->getLingquButtons().at(0);
        EXPECT_EQ(claim->isVisible(), c.state == 1);
        // In states 0 and 2 the button is hidden, and the direct call checks that the handler
        // looks at the state itself.
        press(claim);
        EXPECT_EQ(player->getZuanshi(), c.diamondsAfter);
        // The default of -1 keeps a missing key from passing as state 0.
        EXPECT_EQ(player->getIntForKey("lingquVIP_1", -1), c.stateAfter);
        EXPECT_EQ(shown("Panel_czts"), c.topUpTip);
        EXPECT_EQ(children<ShouChongLiBaoLayer>().size(), c.shortage ? 1u : 0u);
        // Only the last row changes the purse, from 10 to 0, and so only there do the 5000 coins
        // and two potions arrive and the button go. One diamond short leaves the button for
        // another try.
        const bool paid = c.diamondsAfter != c.diamonds;
        EXPECT_EQ(player->getJinbi(), coins + (paid ? 5000 : 0));
        EXPECT_EQ(player->getDaoju(5), potions + (paid ? 2 : 0));
        EXPECT_EQ(claim->isVisible(), c.state == 1 && !paid);
        // A pop-up left on the root would be counted in the next row.
        for (ShouChongLiBaoLayer* pop : children<ShouChongLiBaoLayer>()) {
            pop->removeFromParent();
        }
    }
    reopen();
    EXPECT_FALSE(shop->getLingquButtons().at(0)->isVisible()) << "a claimed gift stays claimed";
}

TEST_F(ShopSceneTest, TheTopUpTipLeadsBackToTheSummary)
{
    setVip(0, 0);
    open();
    tapCentre(seek("Button_tequan"));
    advance(0.0f);
    advance(0.35f);
    // At VIP 0 the gift is out of reach and its button hidden, so it is shown by hand to let a
    // real tap land on it.
    shop->getLingquButtons().at(0)->setVisible(true);
    tapCentre(shop->getLingquButtons().at(0));
    ASSERT_TRUE(shown("Panel_czts"));
    tapCentre(seek("Button_quxiao"));
    EXPECT_FALSE(shown("Panel_czts"));
    EXPECT_EQ(shop->getShownPanel(), ShopScene::kPrivileges);
    // Cancelling closed the tip but stayed on the privileges, so the tip is called up a second
    // time to try the confirm button.
    press(shop->getLingquButtons().at(0));
    tapCentre(seek("Button_queding"));
    EXPECT_FALSE(shown("Panel_czts"));
    EXPECT_EQ(shop->getShownPanel(), ShopScene::kSummary);
}

TEST_F(ShopSceneTest, TheEffectsMarkWhatCanBeClaimedAndTurnAgainAtEachOpening)
{
    setVip(2, 300);
    player->vipShownLevel = 2;
    // VIP 1's gift is already claimed and VIP 2's is waiting, so exactly one button may carry an
    // effect.
    player->setIntForKey("lingquVIP_1", 2);
    player->setIntForKey("lingquVIP_2", 1);
    open();
    engine::Node* tequan = seek("Button_tequan");
    engine::Node* effect = tequan->getChildByTag(ShopScene::kTequanEffectTag);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(effect->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(shop->getLingquButtons().at(0)->getChildByTag(ShopScene::kLingquEffectTag), nullptr);
    engine::Node* claimEffect = shop->getLingquButtons().at(1)->getChildByTag(ShopScene::kLingquEffectTag);
    ASSERT_NE(claimEffect, nullptr);

    reopen();
    // The effect is looked up again because opening makes a new one; the earlier pointer must not
    // be used after reopen().
    engine::Node* again = tequan->getChildByTag(ShopScene::kTequanEffectTag);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getNumberOfRunningActions(), 1u) << "made anew, so it turns";
    EXPECT_EQ(shop->getLingquButtons().at(1)->getChildByTag(ShopScene::kLingquEffectTag)->getNumberOfRunningActions(),
        1u);

    // The privileges open on the next level's page; one back is VIP 2's gift to claim.
    press(seek("Button_tequan"));
    press(seek("Button_fyy01"));
    advance(0.0f);
    advance(0.2f, 3);
    EXPECT_EQ(shop->getCurrentPage(), 1);
    drawScene("ShopSceneTest.claimable.png");

    // 30 diamonds are enough for VIP 2's gift, and with it the last waiting gift is gone. The
    // effect is hidden but stays a child of the button, or the lookup below would give null.
    player->setIntForKey("zuanshi", 30);
    press(shop->getLingquButtons().at(1));
    EXPECT_FALSE(tequan->getChildByTag(ShopScene::kTequanEffectTag)->isVisible()) << "nothing left to claim";
}

TEST_F(ShopSceneTest, AVipRiseIsCelebratedOnceAtTheNextOpening)
{
    setVip(0, 0);
    open();
    EXPECT_EQ(celebrations(), 0);
    // Unlike setVip(), this is the player's own way to rise, and after it VIP 2's gift reads as
    // claimable. Two levels at once still bring a single celebration.
    player->setVipLevel(2);
    reopen();
    EXPECT_EQ(celebrations(), 1);
    EXPECT_EQ(player->getIntForKey("lingquVIP_2", 0), 1);
    // 90 frames of 1/60 s give the crown 1.5 s, on top of the 0.25 s already spent in open().
    for (int frame = 0; frame < 90; ++frame) {
        advance(1.0f / 60.0f);
    }
    EXPECT_EQ(celebrations(), 0) << "the crown leaves when its movement ends";
    reopen();
    EXPECT_EQ(celebrations(), 0);
    player->setVipLevel(3);
    reopen();
    EXPECT_EQ(celebrations(), 1);
}

TEST_F(ShopSceneTest, OpeningItAgainWhileShownKeepsOneScreenBroughtToTheFront)
{
    setVip(1, 60);
    player->setIntForKey("lingquVIP_1", 1);
    // No diamonds with a claimable gift is what brings up the shortage pop-up below.
    player->setIntForKey("zuanshi", 0);
    open();
    // Shown after the VIP screen, this layer arrives later and lies in front, which gives the
    // order check at the end something to overturn. The claim has to be a direct call for the same
    // reason.
    root->showEverydayPay();
    press(shop->getLingquButtons().at(0));
    ASSERT_EQ(children<ShouChongLiBaoLayer>().size(), 1u);
    advance(0.0f);
    advance(0.25f);
    drawScene("ShopSceneTest.shortage.png");
    // The shortage pop-up's own way to the VIP screen.
    tapCentre(dynamic_cast<Widget*>(find(only<ShouChongLiBaoLayer>(), "Button_53")));
    advance(0.0f);
    EXPECT_TRUE(children<ShouChongLiBaoLayer>().empty());
    EXPECT_EQ(children<ShopScene>().size(), 1u);
    EXPECT_GT(shop->getOrderOfArrival(), only<EverydayPay>()->getOrderOfArrival());
    EXPECT_EQ(shop->getLocalZOrder(), 5);
}

TEST_F(ShopSceneTest, AnItemTipNamesTheItemWhereItWasTapped)
{
    // Ids without an item, such as 1500 and 7000, give an empty name.
    const std::vector<std::pair<int, std::string>> names = {{5001, "超值新手包"}, {2001, "温馨木纹墙"}, {3, "时间沙漏"},
        {10, "钻石"}, {1500, ""}, {7000, ""}};
    for (const auto& [id, name] : names) {
        EXPECT_EQ(JiangliTip::itemName(id), name) << id;
    }
    setVip(0, 0);
    open();
    // The search starts at the summary's gift because the pages have slots with the same name.
    Widget* icon = dynamic_cast<Widget*>(find(seek("Image_143"), "Image_dj02"));
    tapCentre(icon);
    ASSERT_TRUE(shown("Panel_cktik01"));
    EXPECT_EQ(text(shop, "Label_tsxx01"), "金币");
    const engine::Size size = icon->getContentSize();
    // The tip's own position equals the icon's centre in world coordinates, so the tip's parent
    // must not be shifted or scaled.
    EXPECT_EQ(seek("Image_167")->getPosition(),
        icon->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
    drawScene("ShopSceneTest.summary.png");
    // The tip goes as soon as the finger comes down; the later ENDED only completes the touch so
    // that none is left open.
    touch(engine::EventTouch::Phase::BEGAN, engine::Vec2(20.0f, 20.0f));
    EXPECT_FALSE(shown("Panel_cktik01")) << "any touch hides the tip";
    touch(engine::EventTouch::Phase::ENDED, engine::Vec2(20.0f, 20.0f));
}

TEST_F(ShopSceneTest, TheCloseButtonPopsTheScreenOutAndItStaysKept)
{
    open();
    ASSERT_TRUE(shown("Button_guanbi"));
    tapCentre(seek("Button_guanbi"));
    // The button goes at once, while the screen itself leaves the root only after the 0.25 s
    // pop-out.
    EXPECT_FALSE(shown("Button_guanbi"));
    advance(0.0f);
    advance(0.25f);
    advance(0.0f);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_EQ(root->getShopScene(), shop);
    open();
    EXPECT_EQ(shop->getParent(), root);
}

} // namespace
