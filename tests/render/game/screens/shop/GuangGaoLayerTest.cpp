/*
 * Tests the promotion pop-up in its two forms: the daily run of panels, which waits for a server
 * reply, and the furnishing pack, which opens without asking. In the daily form the reply's status
 * and date and the player's data pick rows from a table, and each got-it tap moves to the next of
 * at most three panels until the pop-up closes. A stored batch number carries the progress from
 * one start to the next, so the order of starts within a test matters. The pack form leads from
 * the upgrade screen to the chests, which open from level ten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Widget.h"
#include "game/screens/home/BaoXiang.h"
#include "game/root/GameScene.h"
#include "game/screens/shop/GuangGaoLayer.h"
#include "game/screens/home/ShengJi.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"

namespace {

using engine::ui::Widget;
using shoptest::ShopScreenTest;

// The promotion pop-up over the main menu: the day's promotions from the game's own
// table, answered as the server would, and the furnishing pack of the upgrade screen.
class GuangGaoLayerTest : public ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadToMenu();
        // Loading to the menu may send requests of its own; clearing them lets openDaily() insist
        // on exactly one.
        net.clear();
        // These values decide which rows apply: VIP 0 and a top-up total of 0 keep the rows for
        // players who never paid in play. The total lives under a stored key, so it is written out
        // here and not left to whatever was there.
        player()->vipLevel = 0;
        player()->serverTime = now;
        GameTools::setIntForKey("jileivipzuanshi", 0);
    }
    GuangGaoLayer* openDaily()
    {
        net.clear();
        root->showGuangGao();
        advance(0.0f);
        GuangGaoLayer* promotion = only<GuangGaoLayer>();
        EXPECT_NE(promotion, nullptr);
        EXPECT_EQ(net.count(), 1u);
        // EXPECT does not stop the function, so the count is tested again before request 0 is
        // read.
        if (net.count() == 1u) {
            EXPECT_EQ(net.path(0), GuangGaoLayer::kPath);
            EXPECT_EQ(net.body(0), "userID=" + std::to_string(player()->getUserID()) + "&caozuo=1");
        }
        return promotion;
    }
    void answer(int status, int month = 3, int day = 1, int days = 1)
    {
        // Answers the newest request, so it also works when older ones are still listed. The
        // defaults stand for March 1 on the player's first day. Status 1 sets the batch number to
        // 1, and status 0 goes on from the stored one.
        net.answer(net.count() - 1, "{\"result\":[{\"status\":" + std::to_string(status) +
                                        ",\"message\":\"\",\"guanggaotime\":" + std::to_string(now) +
                                        ",\"newuserdlsj\":" + std::to_string(days) + ",\"month\":" +
                                        std::to_string(month) + ",\"day\":" + std::to_string(day) + "}]}");
        advance(0.0f);
    }
    // The numbers of the panels a player can see.
    std::vector<int> shownPanels(GuangGaoLayer* promotion) const
    {
        std::vector<int> panels;
        for (int k = 0; k < GuangGaoLayer::kPanels; ++k) {
            // A panel number can have no panel, so null is checked before visibility.
            if (promotion->getPanel(k) != nullptr && promotion->getPanel(k)->isVisible()) {
                panels.push_back(k);
            }
        }
        return panels;
    }
    // Taps the got-it button of the one panel shown; its number.
    int gotIt(GuangGaoLayer* promotion)
    {
        const std::vector<int> panels = shownPanels(promotion);
        EXPECT_EQ(panels.size(), 1u);
        // With no panel or several on screen there is no telling which button to tap, so the
        // failure is recorded and -1 returned, a number no panel has.
        if (panels.size() != 1u) {
            return -1;
        }
        tapOn(seek(promotion->getPanel(panels[0]), "Button_qixi_zhidaole"));
        // One frame lets the next panel appear or the pop-up close, so calls can follow each other
        // directly.
        advance(0.0f);
        return panels[0];
    }
    bool open() const { return !children<GuangGaoLayer>().empty(); }
};

TEST_F(GuangGaoLayerTest, ThreeStartsOfADayShowThreePanelsThenTheNextThreeThenNone)
{
    // Applying to a VIP 0 player who never topped up, on March 1, on the first day: ids 1
    // (order 1), 3 (2), 2 (3), 4 (4), 6 (6), 7 (7); the festival row does not.
    GuangGaoLayer* promotion = openDaily();
    ASSERT_NE(promotion, nullptr);
    EXPECT_EQ(promotion->getLocalZOrder(), GameScene::kZGuangGao);
    EXPECT_TRUE(shownPanels(promotion).empty()) << "nothing before the reply";
    answer(1);
    EXPECT_EQ(GameTools::getIntForKey(GuangGaoLayer::kBatchKey, 0), 1);
    drawScene("GuangGaoLayerTest.png");
    // The numbers are panels, not row ids. Sorted by order the six rows run 1, 3, 2, 4, 6, 7, and
    // the first three of them show panels 5, 6 and 4.
    EXPECT_EQ(gotIt(promotion), 5);
    EXPECT_EQ(gotIt(promotion), 6);
    EXPECT_EQ(gotIt(promotion), 4);
    EXPECT_FALSE(open()) << "three panels, then it closes";

    promotion = openDaily();
    answer(0);
    // The stored number is the batch just shown. With 1 stored, the second start skips three rows
    // and shows rows four to six as panels 2, 8 and 7.
    EXPECT_EQ(GameTools::getIntForKey(GuangGaoLayer::kBatchKey, 0), 2);
    EXPECT_EQ(gotIt(promotion), 2);
    ASSERT_EQ(shownPanels(promotion), std::vector<int>{8});
    drawScene("GuangGaoLayerSale.png");
    EXPECT_EQ(gotIt(promotion), 8);
    EXPECT_EQ(gotIt(promotion), 7);
    EXPECT_FALSE(open());

    openDaily();
    answer(0);
    // With 2 stored the third batch would begin at row 2 * 3 + 1 = 7. Six rows do not reach it, so
    // the pop-up closes and the number stays at 2 instead of counting on.
    EXPECT_FALSE(open()) << "six rows are fewer than seven";
    EXPECT_EQ(GameTools::getIntForKey(GuangGaoLayer::kBatchKey, 0), 2);
}

// Each panel's got-it button waits as a paid button does: a thumb still tapping the
// start button, or tapping on after the last panel, waves no panel away unread.
TEST_F(GuangGaoLayerTest, EachGotItWaitsBeforeItTakesATap)
{
    GuangGaoLayer* promotion = openDaily();
    ASSERT_NE(promotion, nullptr);
    answer(1);
    // Taps the middle of the button directly, so that the steps below alone decide how much time
    // has passed. The ASSERT inside leaves just this lambda, not the test.
    const auto tapNow = [this, promotion] {
        const std::vector<int> panels = shownPanels(promotion);
        Widget* button = panels.size() == 1u ? seek(promotion->getPanel(panels[0]), "Button_qixi_zhidaole") : nullptr;
        ASSERT_NE(button, nullptr);
        const engine::Size size = button->getContentSize();
        tap(button->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
        advance(0.0f);
    };
    // A step lets the given frames pass, taps once, and names the panel that must be on screen
    // after the tap.
    struct Step {
        const char* what;
        float seconds;
        int frames;
        int shown;
    };
    // The stalled frame lasts 0.7 seconds, longer than the wait, yet does not satisfy it: time
    // counts through frames of ordinary length. For the second panel 30 frames (0.5 s) are too few
    // and 6 more (0.6 s in all) are enough, so the early taps do not start the wait over.
    const Step steps[] = {
        {"in its first frame", 0.0f, 0, 5},
        {"after one stalled frame", 0.7f, 1, 5},
        {"0.6 s later", 1.0f / 60.0f, 36, 6},
        {"the next panel's first frame", 0.0f, 0, 6},
        {"0.5 s later", 1.0f / 60.0f, 30, 6},
        {"0.6 s later", 1.0f / 60.0f, 6, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        advance(step.seconds, step.frames);
        tapNow();
        EXPECT_EQ(shownPanels(promotion), std::vector<int>{step.shown});
    }
}

TEST_F(GuangGaoLayerTest, FailuresAndRepliesWithNothingToShowCloseIt)
{
    openDaily();
    net.fail(0);
    advance(0.0f);
    EXPECT_FALSE(open());
    // A failed request tells the player so. The other ways to close below have nothing to report.
    EXPECT_EQ(prompted(root), word("huoqushujushibai"));
    nextPrompt();

    openDaily();
    net.answer(0, "{\"result\":[{\"message\":\"\"}]}");
    advance(0.0f);
    EXPECT_FALSE(open()) << "no status";

    for (int status : {2, 0}) {
        // With 3 stored the next batch would begin at row 10, past the six that apply, so status 0
        // finds nothing to show. Status 2 closes the pop-up as well.
        GameTools::setIntForKey(GuangGaoLayer::kBatchKey, 3);
        openDaily();
        answer(status);
        EXPECT_FALSE(open()) << status;
    }

    // Closed before its reply: the reply is dropped.
    GuangGaoLayer* promotion = openDaily();
    promotion->removeFromParent();
    answer(1);
    // A status of 1 would have set the number to 1, so the 3 still there proves that the late
    // reply was not handled.
    EXPECT_EQ(GameTools::getIntForKey(GuangGaoLayer::kBatchKey, 0), 3);
}

TEST_F(GuangGaoLayerTest, TheRulesOfTheRows)
{
    const auto ids = [](const std::vector<guanggaoData>& batch) {
        std::vector<int> out;
        for (const guanggaoData& row : batch) {
            out.push_back(row.id);
        }
        return out;
    };
    // Equal orders keep table order; a top-up hides type 1.
    const std::vector<guanggaoData> rows = {{1, "a", 3, 5, ""}, {2, "b", 1, 5, ""}, {3, "c", 2, 1, ""},
        {4, "d", 1, 5, ""}, {5, "e", 0, 9, ""}};
    EXPECT_EQ(ids(GuangGaoLayer::batchOf(rows, 1, 1)), (std::vector<int>{2, 4, 3, 1}));
    // Row 3 is the one of type 1, so a top-up total of 60 removes it and leaves the others in the
    // same order.
    GameTools::setIntForKey("jileivipzuanshi", 60);
    EXPECT_EQ(ids(GuangGaoLayer::batchOf(rows, 1, 1)), (std::vector<int>{2, 4, 1}));

    // Type 2 lists month,day pairs split by semicolons. The empty entry in the middle is passed
    // over without losing the pair after it, and month and day must match within one pair: 12,1
    // mixes two and fails.
    const guanggaoData festival{5, "f", 1, 2, "12,25;;1,1"};
    EXPECT_TRUE(GuangGaoLayer::applies(festival, 12, 25));
    EXPECT_TRUE(GuangGaoLayer::applies(festival, 1, 1));
    EXPECT_FALSE(GuangGaoLayer::applies(festival, 12, 1));
    EXPECT_FALSE(GuangGaoLayer::applies(guanggaoData{5, "f", 1, 2, "garbage"}, 12, 25));

    // Type 3 holds a VIP level that ends the offer: levels 0 to 2 see it, and level 3 itself no
    // longer does.
    const guanggaoData vip{3, "v", 1, 3, "3"};
    for (int level : {0, 1, 2, 3, 5}) {
        player()->vipLevel = level;
        EXPECT_EQ(GuangGaoLayer::applies(vip, 1, 1), level < 3) << level;
    }
    // Type 4 holds the last day on which a newcomer sees the row: day 7 is still in, day 8 is out.
    const guanggaoData newcomer{4, "n", 1, 4, "7"};
    player()->newuserdlsj = 7;
    EXPECT_TRUE(GuangGaoLayer::applies(newcomer, 1, 1));
    player()->newuserdlsj = 8;
    EXPECT_FALSE(GuangGaoLayer::applies(newcomer, 1, 1));
}

TEST_F(GuangGaoLayerTest, TheSalePanelsBannerChangesWithTheDay)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        // 86400 seconds make a day, so these times are the exact starts of days 30, 31 and 32. The
        // day number modulo 3 picks the banner: 30 gives cuxiao_0, 31 gives cuxiao_1 and 32 gives
        // cuxiao_2.
        player()->serverTime = 86400 * (30 + cycle);
        root->showGuangGao();
        // No reply is given here, so the banner must be in place as soon as the pop-up is built.
        // It is removed at the end of each pass so the next one starts without it.
        GuangGaoLayer* promotion = children<GuangGaoLayer>().back();
        auto* banner = dynamic_cast<engine::ui::ImageView*>(seek(promotion->getPanel(8), "Image_231"));
        ASSERT_NE(banner, nullptr);
        const auto* sprite = dynamic_cast<engine::Sprite*>(banner->getVirtualRenderer());
        const std::string file = "guanggao/cuxiao_" + std::to_string((30 + cycle) % 3) + ".png";
        ASSERT_NE(sprite, nullptr);
        // The texture cache hands out the same texture for the same file, so comparing pointers is
        // enough to tell which picture the banner shows.
        EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance()->addImage(file)) << file;
        promotion->removeFromParent();
    }
}

// The pack form is opened with false and must send no request. It shares the daily fixture's
// player setup but none of its replies.
class GuangGaoPackTest : public GuangGaoLayerTest {
protected:
    GuangGaoLayer* openPack()
    {
        // The upgrade screen is opened underneath first, so that the tests can see the pack's
        // chest button close it as well.
        root->createShengJi();
        root->showGuangGao(false);
        advance(0.0f);
        // A quarter of a second lets the panel finish growing; its close button is not shown
        // before that.
        advance(0.25f);
        GuangGaoLayer* pack = only<GuangGaoLayer>();
        EXPECT_NE(pack, nullptr);
        EXPECT_EQ(net.count(), 0u) << "the pack asks nothing";
        return pack;
    }
};

TEST_F(GuangGaoPackTest, ThePackLeadsToTheChestsFromLevelTen)
{
    // Levels 9 and 10 sit on either side of the limit. In both cases the tap closes the pack and
    // the upgrade screen; at 9 a prompt takes the place of the chest layer.
    player()->setGuankaTh(9);
    GuangGaoLayer* pack = openPack();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(shownPanels(pack), std::vector<int>{0});
    EXPECT_TRUE(shown(pack, "Button_guanbi01"));
    drawScene("GuangGaoLayerPack.png");
    tapOn(pack, "Button_bxlq01");
    advance(0.0f);
    EXPECT_FALSE(open());
    EXPECT_EQ(root->getShengJi(), nullptr);
    EXPECT_EQ(prompted(root), word("dishiguankaiqi"));
    EXPECT_EQ(root->getChildByName(BaoXiang::kLayerName), nullptr);
    nextPrompt();

    player()->setGuankaTh(10);
    pack = openPack();
    tapOn(pack, "Button_bxlq01");
    advance(0.0f);
    EXPECT_FALSE(open());
    EXPECT_EQ(root->getShengJi(), nullptr);
    engine::Node* chest = root->getChildByName(BaoXiang::kLayerName);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->getLocalZOrder(), GameScene::kZPopup);
}

TEST_F(GuangGaoPackTest, ItsCloseButtonShowsWhenThePanelHasGrownAndTakesItAway)
{
    // Opened here without openPack(), which would already have waited until the close button
    // showed.
    root->showGuangGao(false);
    advance(0.0f);
    GuangGaoLayer* pack = only<GuangGaoLayer>();
    ASSERT_NE(pack, nullptr);
    EXPECT_FALSE(shown(pack, "Button_guanbi01"));
    advance(0.25f);
    ASSERT_TRUE(shown(pack, "Button_guanbi01"));
    tapOn(pack, "Button_guanbi01");
    advance(0.0f);
    EXPECT_TRUE(open()) << "it shrinks first";
    // Closing takes as long as growing did. The pop-up stays in the scene while it shrinks, so
    // code that looks for it right after the tap still finds it.
    advance(0.25f);
    advance(0.0f);
    EXPECT_FALSE(open());
}

TEST_F(GuangGaoPackTest, TheUpgradeScreensEmptyDecorationSlotOpensThePackOnTheWayToTheChests)
{
    // Level 10 is set at the start so that the chest button at the end opens the chests and does
    // not stop at the prompt.
    player()->setGuankaTh(10);
    root->createShengJi();
    advance(0.0f);
    ShengJi* upgrades = root->getShengJi();
    ASSERT_NE(upgrades, nullptr);
    engine::ui::Widget* card = upgrades->kindPanel(upgrades->kindIndex("dianshi"));
    ASSERT_NE(card, nullptr);
    tapOn(seek(card, "Image_301"));
    advance(0.0f);
    // The card needs time to expand after the tap; its change button is looked up as a shown
    // widget, which gives null while it is hidden.
    advance(0.5f);
    engine::ui::Widget* change = shownWidget(card, "Button_hz01");
    ASSERT_NE(change, nullptr) << "the expanded card's change-decoration button";
    // The upgrade screen's own dispatch, as its tutorial drives it: a finger on the small
    // change button of the expanded card does not reach it yet (the upgrade screen's part).
    upgrades->shengjiCallBack(change, engine::ui::Widget::TouchEventType::ENDED);
    advance(0.0f);
    GuangGaoLayer* pack = only<GuangGaoLayer>();
    ASSERT_NE(pack, nullptr) << "no television decoration to change to";
    EXPECT_EQ(prompted(root), word("meiyouzhuangshi"));
    EXPECT_EQ(shownPanels(pack), std::vector<int>{0});
    // The panel is given its quarter second to grow before its button is tapped.
    advance(0.25f);
    tapOn(pack, "Button_bxlq01");
    advance(0.0f);
    EXPECT_FALSE(open());
    EXPECT_EQ(root->getShengJi(), nullptr);
    // One tap has closed both the pack and the upgrade screen below it and left the chest layer on
    // the root.
    EXPECT_NE(root->getChildByName(BaoXiang::kLayerName), nullptr);
}

} // namespace
