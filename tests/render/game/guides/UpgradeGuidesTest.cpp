/*
 * Follows upgrade guides 10003, 10004 and 10007 from the main menu through the upgrade screen,
 * checking that the upgrade is made and where the guide leaves the player. A test first calls
 * start, which stores the highest level and loads the menu, as the guide's id follows from that
 * level. walk then covers the stretch from the menu button to the result panel for two of the
 * guides; the cash desk test taps that stretch itself because its second tap goes beside the
 * picture. Waits on the upgrade are polled frame by frame, with a limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/level/GameLayer.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

constexpr float kFrame = 1.0f / 60.0f;
// Kinds as getChuju numbers them; a guided upgrade raises the value of its kind by one.
constexpr int kDrinks = 6;
constexpr int kCashDesk = 2;
constexpr int kCounter = 3;

Vec2 mid(const Rect& box) { return Vec2(box.origin.x + box.size.width / 2.0f, box.origin.y + box.size.height / 2.0f); }

// The upgrade guides over the real main menu and upgrade screen, offered to a player whose
// highest level is `highest`, followed with finger taps through the dispatcher.
class UpgradeGuidesTest : public roottest::RootLayerTest {
protected:
    void beforeScene() override { offerMapGuides = true; }
    // Called from the test body and not from a SetUp, since the level must be stored before
    // loadToMenu brings up the guide: 3 leads to guide 10003. A failed ASSERT leaves this helper
    // alone, not the test.
    void start(int highest)
    {
        guide = GuideManage::getInstance();
        player = UserData::getInstance();
        player->setGuankaTh(highest);
        loadToMenu();
        ASSERT_EQ(guide->getGuideId(), 10000 + highest);
    }
    void frames(int n) { advance(kFrame, n); }
    // A tap once the overlay listens again (it ignores touches for a moment after each
    // new target, so a double tap cannot skip a step).
    void guideTap(const Vec2& at)
    {
        // 0.6 s of play at 1/60 s a frame.
        frames(36);
        tap(at);
    }
    // For taps that must leave the sub-step where it was; a failure is noted and the walk goes on.
    void expectStep(int step, const char* what) { EXPECT_EQ(guide->getSubStep(), step) << what; }
    // Searches in two stages, the panel first and then the name inside it, because names such as
    // Button_djsj01 and Image_tu are looked up in more than one panel. A missing screen or panel
    // falls through to null, and the failure message names both parts.
    Widget* onScreen(const char* panel, const char* name) const
    {
        ShengJi* screen = root->getShengJi();
        Widget* scope = screen != nullptr ? engine::ui::WidgetSeek::findByName(screen->getLayoutRoot(), panel) : nullptr;
        Widget* found = scope != nullptr ? engine::ui::WidgetSeek::findByName(scope, name) : nullptr;
        EXPECT_NE(found, nullptr) << panel << "/" << name;
        return found;
    }
    // The badge is a direct child of the button. A missing button gives false as well, but
    // onScreen has then already recorded a failure, so a test that expects no badge cannot pass by
    // accident.
    bool hasFreeBadge(const char* panel, const char* button) const
    {
        Widget* found = onScreen(panel, button);
        return found != nullptr && found->getChildByName("mian_fei") != nullptr;
    }
    // U1 to U7 from the menu button on, for the kind panel and picture of the guide.
    void walk(int first, const char* panel, const char* picture)
    {
        // The guide must stand at sub-step `first`, waiting for the menu button. The checks count
        // from there up to first + 6, so a walk from 2 ends at 8 and a walk from 1 at 7.
        Widget* menuButton = root->getGameMenu()->getWidgetByName("Button_menu_1");
        ASSERT_NE(menuButton, nullptr);
        guideTap(mid(GuideManage::boxOf(menuButton)));
        ASSERT_EQ(guide->getSubStep(), first + 1) << "U1: the menu button";
        ASSERT_NE(root->getShengJi(), nullptr) << "the guide pressed the menu button";
        frames(60); // the blocker of the screen's opening goes
        guideTap(mid(GuideManage::boxOf(onScreen(panel, picture))));
        ASSERT_EQ(guide->getSubStep(), first + 2) << "U2: the kind's picture";
        EXPECT_TRUE(hasFreeBadge(panel, "Button_djsj01"));
        guideTap(mid(GuideManage::centredBoxOf(onScreen(panel, "Button_djsj01"))));
        ASSERT_EQ(guide->getSubStep(), first + 3) << "U3: the upgrade button";
        EXPECT_TRUE(hasFreeBadge(panel, "Button_djwc01"));
        const Rect finish = GuideManage::centredBoxOf(onScreen(panel, "Button_djwc01"));
        // The middle of the button across, but 10 units under its lower edge.
        guideTap(Vec2(mid(finish).x, finish.getMinY() - 10.0f));
        expectStep(first + 3, "below the finish button the hole shows, but only the button counts");
        guideTap(mid(finish));
        ASSERT_EQ(guide->getSubStep(), first + 4) << "U4: the finish-now button";
        EXPECT_FALSE(hasFreeBadge(panel, "Button_djwc01"));
        // Tapped at once, without guideTap's wait: in 0.6 s the upgrade might complete, and then
        // the step would no longer show whether the touch had moved it.
        tap(Vec2(425.0f, 255.0f));
        expectStep(first + 4, "U5 waits for the completion, not a touch");
        // At most 600 frames, or 10 s of play, so an upgrade that does not complete fails the
        // assertion below instead of hanging the test.
        for (int i = 0; i < 600 && guide->getSubStep() == first + 4; ++i) {
            frames(1);
        }
        ASSERT_EQ(guide->getSubStep(), first + 5) << "the completion moved the guide on";
        Widget* result = onScreen("Panel_sjxx01", "Button_xzwc01");
        ASSERT_NE(result, nullptr);
        guideTap(mid(GuideManage::boxOf(result)));
        ASSERT_EQ(guide->getSubStep(), first + 6) << "U6: the result panel's button";
        EXPECT_FALSE(engine::ui::WidgetSeek::findByName(root->getShengJi()->getLayoutRoot(), "Panel_sjxx01")->isVisible());
    }

    GuideManage* guide = nullptr;
    UserData* player = nullptr;
};

TEST_F(UpgradeGuidesTest, TheDrinksGuideUpgradesFinishesAndWalksIntoLevelThree)
{
    start(3);
    // Taken before the walk, so the later check measures a rise of one whatever value the player
    // began with.
    const int before = player->getChuju(kDrinks);
    guideTap(Vec2(30.0f, 30.0f));
    ASSERT_EQ(guide->getSubStep(), 2);
    // The opening tap has used up sub-step 1, so this walk counts from 2 and leaves the guide at
    // 8.
    walk(2, "Panel_yinliao", "Image_tu");
    EXPECT_EQ(player->getChuju(kDrinks), before + 1) << "the guided upgrade really happened";
    EXPECT_TRUE(hasFreeBadge("Panel_yinliao", "Button_djsj01")) << "10003 keeps the upgrade button's badge";
    drawScene("upgrade_guide_10003_done.png");

    guideTap(Vec2(30.0f, 30.0f));
    ASSERT_EQ(guide->getSubStep(), 9) << "U7: the closing line";
    Widget* back = engine::ui::WidgetSeek::findByName(root->getShengJi()->getLayoutRoot(), "Button_fanhui");
    ASSERT_NE(back, nullptr);
    guideTap(mid(GuideManage::boxOf(back)));
    ASSERT_EQ(guide->getSubStep(), 10);
    // A step of no time lets pending work run before the screen is looked for, without moving any
    // timer on.
    advance(0.0f);
    EXPECT_EQ(root->getShengJi(), nullptr) << "the upgrade screen is gone";

    // The last number in the image's name counts from 0: image 2 leads to level 3, as the checks
    // at the end confirm.
    Widget* image = root->getGameMenu()->getWidgetByName("Image_yigk1_2");
    ASSERT_NE(image, nullptr);
    guideTap(mid(GuideManage::centredBoxOf(image)));
    ASSERT_EQ(guide->getSubStep(), 11);
    // A third of a second with no tap; the opening of the panel itself takes the guide from 11 to
    // 12.
    frames(20);
    ASSERT_EQ(guide->getSubStep(), 12) << "the level panel popped in";
    Widget* startButton = root->getPauseLayer()->getShownStartButton();
    ASSERT_NE(startButton, nullptr);
    guideTap(mid(GuideManage::boxOf(startButton)));
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 7);
    EXPECT_EQ(player->getDangqianGuanka(), 3);
    EXPECT_TRUE(root->getGameLayer()->isVisible()) << "level 3 started";
}

TEST_F(UpgradeGuidesTest, TheCounterGuideLeavesThePlayerOnTheUpgradeScreen)
{
    start(4);
    // Stored beforehand, so the last check has a known count to find unchanged.
    player->setYinDaoNum(4);
    const int before = player->getChuju(kCounter);
    // This guide opens on the menu button without a line to tap away first, so the walk starts at
    // 1 and ends at 7.
    walk(1, "Panel_dcl", "Image_tu");
    EXPECT_FALSE(hasFreeBadge("Panel_dcl", "Button_djsj01")) << "U4 took the upgrade button's badge";
    EXPECT_EQ(player->getChuju(kCounter), before + 1);
    guideTap(Vec2(30.0f, 30.0f));
    EXPECT_EQ(guide->getGuideId(), -1) << "the exit ends the guide";
    EXPECT_NE(root->getShengJi(), nullptr);
    EXPECT_TRUE(root->getShengJi()->isVisible()) << "the upgrade screen stays open";
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 4) << "10004 leaves the count alone";
}

TEST_F(UpgradeGuidesTest, TheCashDeskGuideTakesTheWholeBandAndCountsNineteen)
{
    start(7);
    Widget* menuButton = root->getGameMenu()->getWidgetByName("Button_menu_1");
    ASSERT_NE(menuButton, nullptr);
    guideTap(mid(GuideManage::boxOf(menuButton)));
    ASSERT_EQ(guide->getSubStep(), 2);
    frames(60);
    const Rect picture = GuideManage::boxOf(onScreen("Panel_csd", "Image_tu_3"));
    // Far left of the picture, at its height plus 14 units: inside the band.
    guideTap(Vec2(5.0f, picture.getMaxY() + 14.0f));
    ASSERT_EQ(guide->getSubStep(), 3) << "U2 of 10007 takes the window-wide band";
    // These two taps are not checked singly: reaching 5 from 3 takes both the upgrade and the
    // finish button.
    guideTap(mid(GuideManage::centredBoxOf(onScreen("Panel_csd", "Button_djsj01"))));
    guideTap(mid(GuideManage::centredBoxOf(onScreen("Panel_csd", "Button_djwc01"))));
    ASSERT_EQ(guide->getSubStep(), 5);
    // The same limited wait as in walk, here for the completion to move the guide from 5 to 6.
    for (int i = 0; i < 600 && guide->getSubStep() == 5; ++i) {
        frames(1);
    }
    guideTap(mid(GuideManage::boxOf(onScreen("Panel_sjxx01", "Button_xzwc01"))));
    ASSERT_EQ(guide->getSubStep(), 7);
    // An absolute value, unlike the rise measured in the other two tests, so it rests on the cash
    // desk starting at 0.
    EXPECT_EQ(player->getChuju(kCashDesk), 1);
    guideTap(Vec2(30.0f, 30.0f));
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 19);
    EXPECT_NE(root->getShengJi(), nullptr);
}

} // namespace
