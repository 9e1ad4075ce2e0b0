/*
 * Opens the main menu on the real layouts through the root layer's loading steps, changes the
 * player's values, the clock or saved keys, and checks what the menu then shows. State that the
 * menu reads each frame needs only an advanced frame to appear, while the map is rebuilt when the
 * menu is entered, so level changes are followed by leaving and coming back. Most taps call the
 * menu's callbacks directly; the tests about touch blocking and dragging send real touches
 * instead. The player data, saved keys and mail flag live outside the menu, so a test sets the
 * values it depends on before it opens or re-enters it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/__String.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/widgets/ScrollView.h"
#include "game/core/ButtonArmature.h"
#include "game/screens/menu/GameMenu.h"
#include "game/core/GameTools.h"
#include "game/core/ScreenLayout.h"
#include "game/level/PauseLayer.h"
#include "game/screens/home/ShengJi.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"
#include "game/base/GameClock.h"

namespace {

using roottest::RootLayerTest;
using TouchType = engine::ui::Widget::TouchEventType;

// The main menu over the real layouts, reached through the loading steps.
class GameMenuTest : public RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        player = UserData::getInstance();
    }

    // Values that shape the first build of the map, such as the unlocked level, must be set before
    // this call; later changes to them need reenter().
    void openMenu()
    {
        runLoadingSteps();
        advance(0.0f);
        menu = root->getGameMenu();
        ASSERT_NE(menu, nullptr);
    }
    // Leaves and comes back, as after a level.
    void reenter()
    {
        root->hideGameMenu();
        root->showGameMenu();
        advance(0.0f);
    }
    engine::ui::Widget* widget(const std::string& name) const { return menu->getWidgetByName(name); }
    // Hands the callback a finished touch directly, so neither the sender's visibility nor a layer
    // lying over it matters. The flag picks the map and chest callback instead of the menu's
    // button callback. It hides the base fixture's tap at a point, which therefore has to be
    // called by its qualified name.
    void tap(engine::ui::Widget* sender, bool map = false)
    {
        ASSERT_NE(sender, nullptr);
        if (map) {
            menu->baoxiangCallBack(sender, TouchType::ENDED);
        } else {
            menu->buttonCallBack(sender, TouchType::ENDED);
        }
    }
    // The index counts from 0 while the chest widgets count from 1: chestMovement(0) is the
    // animation of bx_1.
    std::string chestMovement(size_t i) const
    {
        return menu->getChestArmatures().at(i)->getAnimation()->getCurrentMovementID();
    }

    UserData* player = nullptr;
    GameMenu* menu = nullptr;
};

TEST_F(GameMenuTest, CountersReadThePlayersValuesAfterOneFrame)
{
    openMenu();
    // The add methods take a difference, so the target minus the present value gives exactly the
    // target whatever the player started with.
    player->addJinbi(1234 - player->getJinbi());
    player->addZuanshi(56 - player->getZuanshi());
    player->addTili(7 - player->getTili());
    player->setVipLevel(2);
    advance(1.0f / 60.0f);
    EXPECT_EQ(text(menu, "AtlasLabel_jinbi"), "1234");
    EXPECT_EQ(text(menu, "AtlasLabel_zuanshi"), "56");
    EXPECT_EQ(text(menu, "AtlasLabel_tili"), "7:30");
    EXPECT_EQ(text(menu, "Label_vipcd03"), "2");

    // The flag is a global that the menu looks at while frames run; both directions are checked,
    // so a badge that only ever lights would fail.
    isEmailFlag = true;
    advance(1.0f / 60.0f);
    EXPECT_TRUE(find(widget("Image_menu_6"), "Image_th01")->isVisible());
    isEmailFlag = false;
    advance(1.0f / 60.0f);
    EXPECT_FALSE(find(widget("Image_menu_6"), "Image_th01")->isVisible());
}

TEST_F(GameMenuTest, AHiddenMenuShowsTheCurrentCountersTheMomentItShows)
{
    openMenu();
    // The frame runs while the menu is hidden and none runs between showing it and reading the
    // labels. Counters refreshed only by the next visible frame would still hold the old values
    // here.
    menu->setVisible(false);
    player->addJinbi(4321 - player->getJinbi());
    player->setVipLevel(3);
    isEmailFlag = true;
    advance(1.0f / 60.0f);
    menu->setVisible(true);
    EXPECT_EQ(text(menu, "AtlasLabel_jinbi"), "4321");
    EXPECT_EQ(text(menu, "Label_vipcd03"), "3");
    EXPECT_TRUE(find(widget("Image_menu_6"), "Image_th01")->isVisible());
    // The flag is not part of the fixture, so it is put back for whatever runs next in the same
    // process.
    isEmailFlag = false;
}

// The name bar lies between the VIP badge and the coin bar: a long name is drawn
// smaller, whole, within the bar; a short one keeps its size.
TEST_F(GameMenuTest, TheNameFitsItsBarWhole)
{
    // The drawn width is the label's content width times its scale, since scaling leaves the
    // content size alone. It must fit the parent bar less kBarEnds, with half a unit for rounding.
    // The text is compared as well, so cutting the name short does not count as fitting.
    const auto expectFits = [this](const std::string& shown, bool shrinks) {
        SCOPED_TRACE(shown);
        engine::ui::Widget* name = widget("Label_wjcdm01");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(text(menu, "Label_wjcdm01"), shown);
        const float bar = name->getParent()->getContentSize().width;
        EXPECT_LE(name->getContentSize().width * name->getScaleX(), bar - GameTools::kBarEnds + 0.5f);
        EXPECT_EQ(name->getScaleX() < 1.0f, shrinks);
    };
    // Set before the menu is opened, so the first build has to fit the name; the short name below
    // goes through re-entry instead.
    player->setName("WWWWWWWWWWWWWW");
    openMenu();
    expectFits("WWWWWWWWWWWWWW", true);
    // Back from a rename to a short name, it is drawn at its size again.
    player->setName("小老板");
    // The label is the same one that was scaled down for the long name, so the scale has to be
    // worked out anew and not just lowered when a name is too wide.
    reenter();
    expectFits("小老板", false);
}

TEST_F(GameMenuTest, TheSevenDayCalendarShowsTodayOfTheDeviceClock)
{
    // The two times are 1641600 s apart, which is 19 days of 86400 s, so day, month and year all
    // change between the checks. The month is shown with its suffix and the day as a bare number,
    // neither with a leading zero.
    now = 1797508800; // 17 December 2026, noon (test programs run in UTC)
    openMenu();
    EXPECT_EQ(text(menu, "Label_rili_yue"), "12月");
    EXPECT_EQ(text(menu, "Label_rili_ri"), "17");
    // The page turns while the menu stays open.
    now = 1799150400; // 5 January 2027, noon
    advance(1.0f / 60.0f);
    EXPECT_EQ(text(menu, "Label_rili_yue"), "1月");
    EXPECT_EQ(text(menu, "Label_rili_ri"), "5");
}

TEST_F(GameMenuTest, UnlockRulesOfUpgradesAndGarden)
{
    // Levels 2 and 3 are the two sides of the unlock threshold. The button's state is worked out
    // on entry, hence the reenter() after the level changes.
    player->setGuankaTh(2);
    openMenu();
    EXPECT_FALSE(widget("Button_menu_1")->isVisible());
    EXPECT_FALSE(widget("Panel_menu_1")->isVisible()) << "its group goes with it";
    player->setGuankaTh(3);
    reenter();
    EXPECT_TRUE(widget("Button_menu_1")->isVisible());
    EXPECT_TRUE(widget("Panel_menu_1")->isVisible());

    // One finished upgrade lights the badge; an empty slot never counts.
    GameTools::setIntForKey("shengji_index_4", 0);
    // Slot 4 has a start time far in the past but index 0, which marks it empty. A check that
    // looked at the times alone would take it for finished.
    GameTools::setIntForKey("shengji_kaishi_4", 1);
    advance(1.0f / 60.0f);
    EXPECT_FALSE(widget("Image_110")->isVisible());
    GameTools::setIntForKey("shengji_index_5", 2);
    // Started 100 s ago and lasting 50 s, this upgrade has been done for 50 s, so the badge
    // lights. With the 5000 s set further down, 4900 s remain and the badge goes out again. No
    // re-entry is needed: the saved keys are read while the menu stays open.
    GameTools::setIntForKey("shengji_kaishi_5", GameClock::now() - 100);
    GameTools::setIntForKey("shengji_time_5", 50);
    advance(1.0f / 60.0f);
    EXPECT_TRUE(widget("Image_110")->isVisible());
    GameTools::setIntForKey("shengji_time_5", 5000);
    advance(1.0f / 60.0f);
    EXPECT_FALSE(widget("Image_110")->isVisible());
}

TEST_F(GameMenuTest, ButtonsReachTheirScreens)
{
    openMenu();
    tap(widget("Image_tx01"));
    ASSERT_NE(root->getPauseLayer(), nullptr);
    EXPECT_TRUE(root->getPauseLayer()->isVisible()) << "the avatar opens the settings panel";
    // Hidden again so that the next visible panel can only come from the start button.
    root->getPauseLayer()->setVisible(false);

    tap(widget("Button_guanka"));
    EXPECT_TRUE(root->getPauseLayer()->isVisible()) << "the start button opens the level panel";
    // The start button also makes the newest unlocked level the chosen one, which is what the
    // level panel works with.
    EXPECT_EQ(player->getDangqianGuanka(), player->getGuankaTh());
}

// The upgrade screen's way back lies over the avatar. A hurried second tap on the way
// back, in the first 0.35 s the menu is back on top, opens nothing; a frame counts at
// most 1/30 s of it, so one long frame (a picture's first load) does not end it at once.
// Later the avatar opens the settings panel as before.
TEST_F(GameMenuTest, AScreenThatClosesLeavesTheMenuDeafForAMoment)
{
    struct Case {
        const char* name;
        std::vector<float> frames; // after the frame that closed the screen
        bool opens;
    };
    constexpr float kFrame = 1.0f / 60.0f;
    // The frame lengths matter as much as their sum: 18 frames of 1/60 s make 0.3 s, still deaf,
    // and 24 make 0.4 s, past the 0.35 s. The 0.7 s frame counts as 1/30 s, so that case reaches
    // only 1/60 + 1/30 = 0.05 s and must stay deaf.
    const Case cases[] = {
        {"at once", {}, false},
        {"the next frame", {kFrame}, false},
        {"0.3 s later", std::vector<float>(18, kFrame), false},
        {"after one frame of 0.7 s", {kFrame, 0.7f}, false},
        {"0.4 s later", std::vector<float>(24, kFrame), true},
    };
    player->setGuankaTh(3);
    openMenu();
    // The taps below are real touches at a point, so anything left over the menu from loading
    // could take them first.
    clearLoadingOverlays();
    engine::ui::Widget* avatar = widget("Image_tx01");
    ASSERT_NE(avatar, nullptr);
    // convertToWorldSpace measures from the widget's lower left corner, so half the content size
    // is its middle whatever its anchor point.
    const auto centre = [](engine::ui::Widget* w) {
        const engine::Size size = w->getContentSize();
        return w->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->createShengJi();
        // Ninety frames of 1/60 s are 1.5 s, enough for the opening to end; until then a tap on
        // the way back would not reach it.
        advance(kFrame, 90); // its opening's blocker goes
        auto* back = dynamic_cast<engine::ui::Widget*>(find(root->getShengJi(), "Button_fanhui"));
        ASSERT_NE(back, nullptr);
        const engine::Vec2 apart = centre(back) - centre(avatar);
        // The test means something only while both buttons share a spot on the screen. If a layout
        // change moved them apart, a second tap in the same place would no longer hit the avatar,
        // so that is reported as a failure of its own.
        ASSERT_LT(std::hypot(apart.x, apart.y), 40.0f) << "the way back no longer lies over the avatar";
        RootLayerTest::tap(centre(back));
        advance(kFrame); // the screen goes at the end of this frame
        ASSERT_EQ(root->getShengJi(), nullptr) << "the way back did not close the screen";
        for (const float step : c.frames) {
            advance(step);
        }
        RootLayerTest::tap(centre(avatar));
        // The settings panel exists even when no tap opened it, so its visibility is what tells
        // whether the avatar answered.
        ASSERT_NE(root->getPauseLayer(), nullptr);
        EXPECT_EQ(root->getPauseLayer()->isVisible(), c.opens);
        // Each case starts with the panel hidden; otherwise a case that expects nothing to open
        // would see the panel of the one before.
        root->getPauseLayer()->setVisible(false);
        advance(kFrame);
    }
}

TEST_F(GameMenuTest, TheMarkerStandsOnTheCurrentLevelThenWalksToANewOneOnce)
{
    player->setGuankaTh(3);
    openMenu();
    engine::ui::Widget* place3 = widget("gk_3");
    ASSERT_NE(menu->getMarker(), nullptr);
    // The current level's button stands in for its placeholder, while a level still locked keeps
    // its own.
    EXPECT_FALSE(place3->isVisible());
    EXPECT_TRUE(widget("gk_4")->isVisible()) << "a locked level keeps its placeholder";
    EXPECT_FLOAT_EQ(menu->getMarker()->getPosition().x, place3->getPosition().x);
    EXPECT_GT(menu->getMarker()->getPosition().y, place3->getPosition().y);
    ASSERT_NE(menu->getCurrentButton(), nullptr);
    EXPECT_TRUE(menu->getCurrentButton()->isVisible());
    EXPECT_EQ(menu->getCurrentButton()->getTag(), 3);
    // Entering at level 4 below is a step beyond this remembered 3, which is what sets off the
    // walk.
    EXPECT_EQ(menu->getLastShownLevel(), 3);

    player->setGuankaTh(4);
    reenter();
    // Hidden before the walk, so that its being visible afterwards shows that the walk's end
    // opened it.
    root->getPauseLayer()->setVisible(false);
    EXPECT_NE(menu->getChildByTag(GameTools::kZheZhaoTag), nullptr) << "touches wait for the walk";
    EXPECT_FALSE(menu->getCurrentButton()->isVisible());
    // Together these frames make 1.2 s, by which time the marker has arrived and the level's
    // button has appeared. The frames after them give the panel time to open and the touch blocker
    // time to go.
    advance(0.5f, 2);
    advance(0.1f, 2);
    EXPECT_FLOAT_EQ(menu->getMarker()->getPosition().x, widget("gk_4")->getPosition().x);
    EXPECT_TRUE(menu->getCurrentButton()->isVisible());
    advance(1.0f / 60.0f, 40);
    EXPECT_EQ(menu->getChildByTag(GameTools::kZheZhaoTag), nullptr);
    EXPECT_TRUE(root->getPauseLayer()->isVisible()) << "the new level's panel opened by itself";
    EXPECT_EQ(player->getDangqianGuanka(), 4);

    root->getPauseLayer()->setVisible(false);
    // The level is still 4 and has been shown already, so this entry must place the marker without
    // walking and without opening the panel.
    reenter();
    advance(1.0f / 60.0f, 80);
    EXPECT_FALSE(root->getPauseLayer()->isVisible()) << "no second walk";
}

// The current level's button and the chests need the chest armature: the menu has it
// whatever the loading steps before it left loaded.
TEST_F(GameMenuTest, TheMenuLoadsTheChestArmatureItShows)
{
    player->setGuankaTh(3);
    // Steps 1 to 8 are run by hand so that the armature can be taken away just before the last
    // step, after which the menu comes up.
    for (int step = 1; step <= 8; ++step) {
        root->loadStep(step);
        advance(1.0f / 60.0f);
    }
    // Drops whatever an earlier step loaded. The check after it makes sure the data is really
    // gone, as the test would otherwise pass without the menu loading anything.
    editor::ArmatureDataManager::getInstance()->removeArmatureFileInfo(GameMenu::kChestArmatureFile);
    ASSERT_EQ(editor::ArmatureDataManager::getInstance()->getArmatureData(GameMenu::kChestArmature), nullptr);
    root->loadStep(9);
    // The menu may need several frames to appear. The limit of 600 frames, 10 s of game time,
    // turns a menu that never comes into a failure instead of an endless loop.
    for (int frame = 0; frame < 600 && (root->getGameMenu() == nullptr || !root->getGameMenu()->isVisible()); ++frame) {
        advance(1.0f / 60.0f);
    }
    menu = root->getGameMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getCurrentButton(), nullptr);
    EXPECT_EQ(menu->getCurrentButton()->getTag(), 3);
    ASSERT_NE(menu->getCurrentButton()->getArmature(), nullptr);
    // An armature object can exist without its data and then has no bones, so a non-null pointer
    // alone does not show that the chest can be drawn.
    EXPECT_FALSE(menu->getCurrentButton()->getArmature()->getBoneDic().empty()) << "a bare armature shows nothing";
    ASSERT_FALSE(menu->getChestArmatures().empty());
    EXPECT_FALSE(menu->getChestArmatures().at(0)->getBoneDic().empty());
    EXPECT_FALSE(logged("no current-level armature"));
}

// The map's templates are only ever cloned: the menu reads their file once for its
// life, not again for every build of the map (at init, then each time it enters).
TEST_F(GameMenuTest, TheMapTemplatesAreReadOnceForTheMenusLife)
{
    int mapReads = 0;
    // Counts the reads of the map's file and passes each file on to the real reader, so the menu
    // is still built from the true layouts.
    ScreenLayout::setLoader([&mapReads](const std::string& file) -> engine::ui::Widget* {
        mapReads += file == GameMenu::kMapFile ? 1 : 0;
        return editor::GUIReader::getInstance()->widgetFromJsonFile(file.c_str());
    });
    player->setGuankaTh(2);
    openMenu();
    EXPECT_EQ(mapReads, 1);
    player->setGuankaTh(3);
    // Two re-entries build the map twice more after the first build; the count must stay at 1.
    reenter();
    reenter();
    // The loader holds a reference to the local counter, so it must be taken out before the test
    // returns.
    ScreenLayout::setLoader(nullptr);
    EXPECT_EQ(mapReads, 1);
    // The suffix counts from 0, so _2 is level 3, which was locked at the first build. Its
    // presence shows that the templates can still be cloned after several rebuilds.
    for (const char* level : {"Image_yigk1_0", "Image_yigk1_1", "Image_yigk1_2"}) {
        ASSERT_NE(widget(level), nullptr) << level;
        EXPECT_TRUE(widget(level)->isVisible()) << level;
    }
    EXPECT_FALSE(widget("gk_3")->isVisible()) << "level 3, unlocked since, stands on its place";
    EXPECT_TRUE(widget("gk_4")->isVisible());
}

TEST_F(GameMenuTest, MapScrollsToTheCurrentLevelWithinItsEnds)
{
    player->setGuankaTh(1);
    openMenu();
    auto* map = dynamic_cast<engine::ui::ScrollView*>(widget("ScrollView_dud01"));
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->getInnerContainer()->getPosition().x, 0.0f) << "clamped at 0";
    player->setGuankaTh(100);
    reenter();
    // The inner container moves left as the map scrolls right, so its x runs from 0 down to -room.
    // A map 3000 wide in a view 1000 wide, for example, would end at -2000.
    const float room = map->getInnerContainerSize().width - map->getContentSize().width;
    EXPECT_FLOAT_EQ(map->getInnerContainer()->getPosition().x, -room) << "clamped at 100";

    // A map no wider than its view stays put.
    map->setInnerContainerSize(map->getContentSize());
    // A middle level would scroll the map if there were any room. With both widths equal the room
    // is 0, and so is the only allowed position.
    player->setGuankaTh(50);
    reenter();
    EXPECT_FLOAT_EQ(map->getInnerContainer()->getPosition().x, 0.0f);
}

// Later levels lie to the right, so players drag the map to the left, often starting
// aslant and turning partly vertical. The map follows such a drag either way alike.
TEST_F(GameMenuTest, TheMapFollowsAnAslantDragEitherWay)
{
    player->setGuankaTh(50);
    // The menu alone, as the player sees it: nothing over the map takes the finger.
    loadToMenu();
    menu = root->getGameMenu();
    ASSERT_NE(menu, nullptr);
    auto* map = dynamic_cast<engine::ui::ScrollView*>(widget("ScrollView_dud01"));
    ASSERT_NE(map, nullptr);
    const engine::Vec2 from(600.0f, 380.0f);
    for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side > 0 ? "to the right" : "to the left");
        // Starting from the middle leaves room on both sides, so neither drag runs into an end of
        // the map.
        map->jumpToPercentHorizontal(50);
        advance(1.0f / 60.0f);
        const float start = map->getInnerContainer()->getPositionX();
        touch(engine::EventTouch::Phase::BEGAN, from);
        // The steps are offsets from the starting point, not from one another. The finger first
        // goes mostly sideways, then from (11, -3) to (14, -20), 3 across and 17 down, which is
        // the turn that must not cost the map its drag.
        for (const engine::Vec2& step : {engine::Vec2(11, -3), engine::Vec2(14, -20), engine::Vec2(40, -25),
                 engine::Vec2(75, -30)}) {
            advance(1.0f / 60.0f);
            touch(engine::EventTouch::Phase::MOVED, from + engine::Vec2(side * step.x, step.y));
            // The map has moved as far as the finger has in x since the touch began, with no
            // distance lost at the start: at step 40 it stands 40 to the right or to the left. The
            // vertical part adds nothing.
            EXPECT_NEAR(map->getInnerContainer()->getPositionX() - start, side * step.x, 1e-2);
        }
        touch(engine::EventTouch::Phase::ENDED, from + engine::Vec2(side * 75.0f, -30.0f));
        // A pause of 1.5 s after the finger lifts, so that movement left from this drag does not
        // mix with the next one.
        advance(1.0f / 60.0f, 90);
    }
}

TEST_F(GameMenuTest, ChestsOpenAtTheirThresholdAndPayOnce)
{
    // Ten stars: chest 1 (10 stars, 5 diamonds and two of prop 1) is claimable at once.
    player->setGuankaTh(5);
    // One star for the first level and three for each of the next three: 1 + 3 * 3 = 10, exactly
    // the first chest's threshold. Levels are counted from 0 here.
    for (int level = 0; level < 4; ++level) {
        player->setGuankaXing(level, level == 0 ? 1 : 3);
    }
    openMenu();
    ASSERT_GE(menu->getChestArmatures().size(), 2u);
    // As the checks here show, state 0 is not ready, 2 is claimable and 1 is claimed, so the
    // numbers do not rise with progress. The saved key holds the same state but counts chests from
    // 1, and the animation follows it: dbx01, dbx02 and dbx03 in that order of progress.
    EXPECT_EQ(player->ditubaoxiangList[0].state, 2);
    EXPECT_EQ(GameTools::getIntForKey("baoxiang_1zt", 0), 2);
    EXPECT_EQ(chestMovement(0), "dbx02");
    EXPECT_EQ(chestMovement(1), "dbx01");
    EXPECT_EQ(text(find(menu, "Panel_gklx040"), "AtlasLabel_bxx01"), "10:10");

    // Chest 2 is not ready: its pop-up opens, its claim pays nothing.
    const int diamonds = player->getZuanshi();
    tap(widget("bx_2"), true);
    ASSERT_NE(menu->getChestPopup(), nullptr);
    EXPECT_EQ(text(menu->getChestPopup(), "Label_jsmz01"), "肥牛片X10");
    tap(dynamic_cast<engine::ui::Widget*>(find(menu->getChestPopup(), "Button_bxlq01")), true);
    EXPECT_EQ(player->getZuanshi(), diamonds);
    EXPECT_EQ(player->ditubaoxiangList[1].state, 0);
    // Chest 1 is claimable, yet tapping it while chest 2's pop-up is open must not replace that
    // pop-up, or the claim button would change its meaning under the finger.
    tap(widget("bx_1"), true);
    EXPECT_EQ(text(menu->getChestPopup(), "Label_jsmz01"), "肥牛片X10") << "one pop-up at a time";
    tap(dynamic_cast<engine::ui::Widget*>(find(menu->getChestPopup(), "Button_guanbi01")), true);
    EXPECT_EQ(menu->getChestPopup(), nullptr);
    advance(0.0f);

    const int props = player->getDaoju(1);
    tap(widget("bx_1"), true);
    ASSERT_NE(menu->getChestPopup(), nullptr);
    EXPECT_EQ(text(menu->getChestPopup(), "Label_bxwp01"), "X2");
    EXPECT_EQ(text(menu->getChestPopup(), "AtlasLabel_72"), "10:10");
    tap(dynamic_cast<engine::ui::Widget*>(find(menu->getChestPopup(), "Button_bxlq01")), true);
    EXPECT_EQ(menu->getChestPopup(), nullptr);
    // Both parts of the reward are compared with the amounts read before, so a chest that paid
    // twice or only in part would show.
    EXPECT_EQ(player->getZuanshi(), diamonds + 5);
    EXPECT_EQ(player->getDaoju(1), props + 2);
    EXPECT_EQ(player->ditubaoxiangList[0].state, 1);
    EXPECT_EQ(GameTools::getIntForKey("baoxiang_1zt", 0), 1);
    EXPECT_EQ(chestMovement(0), "dbx03");
    EXPECT_FALSE(find(find(menu, "Panel_gklx040"), "AtlasLabel_bxx01")->isVisible());
    advance(0.0f);

    tap(widget("bx_1"), true);
    EXPECT_EQ(menu->getChestPopup(), nullptr) << "a claimed chest opens nothing";
    // Re-entry builds the chests again; the claimed state must win although the ten stars still
    // meet the threshold.
    reenter();
    EXPECT_EQ(chestMovement(0), "dbx03") << "claimed stays claimed";
}

TEST_F(GameMenuTest, SevenDayReplyLightsItsBadgeUntilTheLastDay)
{
    openMenu();
    // Image_th01 is a name used under more than one menu button, so the search is narrowed to this
    // button first.
    engine::Node* badge = find(find(widget("Button_hd04"), "Image_hdtp01"), "Image_th01");
    ASSERT_NE(badge, nullptr);
    // Feeds the reply straight to the callback, so no request has to be waiting.
    const auto answer = [this](const char* body) {
        engine::__String* text = engine::__String::create(body);
        menu->qitiandengluCallBack(NetState::Success, text);
    };
    // The order of the replies matters. This one lights the badge; the next two must leave it as
    // it is, which can be seen only while it is lit; the last one puts it out, showing that it was
    // not simply stuck.
    answer(R"({"result":[{"status":1,"qitiandenglucishu":3,"shifouqiandao":0}]})");
    EXPECT_TRUE(badge->isVisible());
    answer(R"({"result":[{"status":1,"qitiandenglucishu":7,"shifouqiandao":1}]})");
    EXPECT_TRUE(badge->isVisible()) << "the seventh day leaves it";
    answer(R"({"result":[{"status":0,"qitiandenglucishu":3,"shifouqiandao":1}]})");
    EXPECT_TRUE(badge->isVisible());
    answer(R"({"result":[{"status":1,"qitiandenglucishu":3,"shifouqiandao":1}]})");
    EXPECT_FALSE(badge->isVisible());
}

} // namespace
