/*
 * Plays the levels' step-by-step guides through the real root layer and checks what each step lets
 * the player do. The fixture loads the menu, clears its guide and hands out the level, the guide
 * manager and the player data, which the tests then read directly to see steps, pauses, stock and
 * counts. Guides begin in two ways: by themselves when the first guest arrives on the highest
 * level reached, or by a direct runGuide call on a lower one. Taps must leave time for the overlay
 * to listen again, so most of them go through guideTap, and the level clock shows whether a step
 * really held the level still.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/EventTouch.h"
#include "engine/core/Rect.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Vec2.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/editor-data/Armature.h"
#include "engine/widgets/Widget.h"
#include "game/guides/LevelGuides.h"
#include "game/level/GameLayer.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/YinDaoLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::EventTouch;
using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

// Sixty of these make one second, so frames(60) is about 1 s and a cap of 600 frames about 10 s.
constexpr float kFrame = 1.0f / 60.0f;

Vec2 mid(const Rect& box) { return Vec2(box.origin.x + box.size.width / 2.0f, box.origin.y + box.size.height / 2.0f); }

// The root layer's own play layer running a level as the level start leaves it; touches
// go through the dispatcher and time moves frame by frame.
class LevelGuidesTest : public roottest::RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A fatal failure in the base SetUp returns only from that call, so without this check the
        // lines below would go on with a root that may not be ready.
        if (HasFatalFailure()) {
            return;
        }
        loadToMenu();
        level = root->getGameLayer();
        ASSERT_NE(level, nullptr);
        guide = GuideManage::getInstance();
        player = UserData::getInstance();
        guide->resetGuide(); // the menu's map guide is not the subject here
    }
    // The level set up and running with that level as the highest reached.
    void startLevel(int id, int highest)
    {
        startLevelOnPlayLayer(id, highest);
    }
    // Frames until the first guest sits down.
    void untilFirstGuest()
    {
        // The cap of 600 frames, about 10 s, turns a level that never sends a guest into a failure
        // instead of an endless loop.
        for (int i = 0; i < 600 && level->arrivals == 0; ++i) {
            advance(kFrame);
        }
        ASSERT_GT(level->arrivals, 0) << "no guest came";
    }
    void frames(int n) { advance(kFrame, n); }

    // A tap once the overlay listens again (it ignores touches for a moment after each
    // new target, so a double tap cannot skip a step).
    void guideTap(const Vec2& at)
    {
        // 36 frames are 0.6 s. The level runs through them too unless a guide has paused it.
        frames(36);
        tap(at);
    }
    // A point near the corner, away from the widgets the steps light up. It moves a plain dialogue
    // step on and must do nothing on a step that waits for its target.
    void tapAnywhere() { guideTap(Vec2(5.0f, 5.0f)); }
    Widget* widget(const std::string& name) const
    {
        Widget* found = level->getWidgetByName(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void. A missing name is reported here and the null is still returned.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    Vec2 centreOf(const std::string& name) const
    {
        return mid(GuideManage::boxOf(widget(name)));
    }
    // Taps the widget the step lights up and checks the guide moved on to the next step.
    void tapOn(const std::string& name, int nextStep)
    {
        // The centre is worked out before guideTap's 0.6 s wait, so the widget must already be at
        // rest when this is called.
        guideTap(centreOf(name));
        EXPECT_EQ(guide->getSubStep(), nextStep) << "a tap on " << name;
    }
    // The ingredient id is used directly as the list index, and at() throws if it is out of range.
    int stock(int id) const { return player->getCailiaoList().at(static_cast<size_t>(id)).num; }
    const GuideLayer* overlay() const { return guide->getGuideLayer(); }

    // Filled in by SetUp for each test and only borrowed: the fixture never deletes them.
    GameLayer* level = nullptr;
    GuideManage* guide = nullptr;
    UserData* player = nullptr;
};

TEST_F(LevelGuidesTest, GuideOneTeachesTheFirstPotByItsHighlightedWidgetsOnly)
{
    startLevel(1, 1);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 1);
    EXPECT_EQ(guide->getSubStep(), 1);
    // Stops the test before front() is called on an empty list, which would be undefined.
    ASSERT_FALSE(activeGuests.empty());
    EXPECT_EQ(activeGuests.front().seat, 0);
    EXPECT_EQ(activeGuests.front().dish, 101);
    EXPECT_TRUE(level->getIsPause());
    ASSERT_NE(overlay(), nullptr);

    tapAnywhere();
    ASSERT_EQ(guide->getSubStep(), 2) << "step 1 moves on at any tap";
    tapAnywhere();
    EXPECT_EQ(guide->getSubStep(), 2) << "step 2 waits for its ingredient";
    tapOn("Button_shicai_2", 3);
    tapOn("Button_shicai_8", 4);
    EXPECT_EQ(level->selectedShiCai.size(), 2u) << "the soup base and the mushroom are on the tray";
    EXPECT_FLOAT_EQ(level->spawnInterval, LevelGuides::kFirstPotSpawn);
    EXPECT_NE(guide->getPointer(), nullptr);
    EXPECT_TRUE(guide->getPointer()->isVisible());
    drawScene("level_guide_1_step_4.png");
    // The level's top bar (a point the hole leaves out) is dimmed by the mask.
    const Vec2 bar(420.0f, 450.0f);
    // Kept until the guide has ended, when the same point is read again and must be clearly
    // brighter.
    const std::array<uint8_t, 4> dimmed = pixelAtGL(static_cast<int>(bar.x), static_cast<int>(bar.y));

    // The cook button's target reaches 120 units above it and 8 to each side.
    const Rect cook = GuideManage::boxOf(widget("CheckBox_anniu_1"));
    // This tap and the next each sit one unit from a limit: 9 is just past the 8 allowed at the
    // side, 119 just short of the 120 allowed above.
    guideTap(Vec2(cook.getMinX() - 9.0f, mid(cook).y));
    EXPECT_EQ(guide->getSubStep(), 4) << "9 units left of the box is outside";
    guideTap(Vec2(mid(cook).x, cook.getMaxY() + 119.0f));
    ASSERT_EQ(guide->getSubStep(), 5) << "119 units above the box is inside";
    EXPECT_EQ(level->cooking, 1) << "the guide started the pot";
    EXPECT_FALSE(level->getIsPause()) << "the level runs while the pot cooks";

    // At most 900 frames, 15 s. Going one frame at a time stops the loop on the very frame that
    // leaves step 5, so the pause is checked at once.
    for (int i = 0; i < 60 * 15 && guide->getSubStep() == 5; ++i) {
        frames(1);
    }
    ASSERT_EQ(guide->getSubStep(), 6) << "the finished pot moves the guide on";
    EXPECT_TRUE(level->getIsPause());
    const float clock = level->elapsed;
    frames(30);
    EXPECT_FLOAT_EQ(level->elapsed, clock) << "the level clock stands while the dialogue shows";

    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1) << "the guide ended";
    EXPECT_TRUE(guide->getRunning()) << "with its one-shot signal for the second guest";
    EXPECT_FALSE(player->getIsYinDao());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FLOAT_EQ(level->spawnInterval, 0.0f);
    EXPECT_FALSE(level->getIsPause());
    drawScene("level_guide_1_done.png");
    const std::array<uint8_t, 4> lit = pixelAtGL(static_cast<int>(bar.x), static_cast<int>(bar.y));
    // The sum is done in int, so adding 40 to a bright byte cannot wrap round. The margin keeps a
    // slight colour change from passing as the mask going away.
    EXPECT_GT(lit[0], dimmed[0] + 40) << "the mask darkened the level and left with the guide";
    frames(1);
    EXPECT_GE(level->arrivals, 2) << "the second guest comes at once";
    bool scripted = false;
    // Searches the whole list, so the test does not depend on where the second guest is stored.
    for (const NPCData& each : activeGuests) {
        scripted = scripted || (each.seat == 1 && each.dish == 102);
    }
    EXPECT_TRUE(scripted) << "the second guest is the scripted one at seat 1";
    EXPECT_FALSE(guide->getRunning());
}

TEST_F(LevelGuidesTest, NoGuideOnAWonLevelOrBelowTheHighestOne)
{
    struct Case {
        const char* what;
        int id;
        int highest;
        bool won;
    };
    // The second case has the level at its highest, so only the win can hold the guide back; the
    // third has no win, so only the higher open level can. The first combines both.
    for (const Case& c : {Case{"level 1 replayed after a win", 1, 2, true}, Case{"level 1, highest 1, won", 1, 1, true},
             Case{"level 2 while level 3 is open", 2, 3, false}}) {
        // Written on every round, 0 included, so the win set for one case does not leak into the
        // next.
        player->setIntForKey("normalGuide_1", c.won ? 1 : 0);
        startLevel(c.id, c.highest);
        untilFirstGuest();
        EXPECT_EQ(guide->getGuideId(), -1) << c.what;
        EXPECT_FALSE(level->getIsPause()) << c.what;
    }
}

TEST_F(LevelGuidesTest, LeavingMidGuideStartsItAgainFromStepOne)
{
    startLevel(1, 1);
    untilFirstGuest();
    tapAnywhere();
    ASSERT_EQ(guide->getSubStep(), 2);
    // Leaves at step 2 without finishing. The guide must drop its state here, or the next start
    // would carry on from the middle.
    root->showGameMenu();
    EXPECT_EQ(guide->getGuideId(), -1);
    startLevel(1, 1);
    untilFirstGuest();
    EXPECT_EQ(guide->getGuideId(), 1);
    EXPECT_EQ(guide->getSubStep(), 1);
}

TEST_F(LevelGuidesTest, GuideSevenMovesOnTwoSecondsAfterThePropWhateverTheInput)
{
    startLevel(7, 7);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 7);
    EXPECT_TRUE(level->instantCollect);
    tapAnywhere();
    ASSERT_EQ(guide->getSubStep(), 2);
    // Read before the tap: one prop given and one used must leave the same count.
    const int props = player->getDaoju(1);
    tapOn("Button_daoju01", 3);
    EXPECT_EQ(player->getDaoju(1), props) << "the prop given is the prop used";
    EXPECT_TRUE(level->getIsPause()) << "the level stays paused while the prop works";
    frames(60);
    // Plain tap, not guideTap, whose 36 frames of waiting would upset the count: 60 + 59 = 119
    // frames is about 1.98 s, still under 2.0, and three more bring it to 122.
    tap(Vec2(5.0f, 5.0f));
    tap(centreOf("Button_daoju01"));
    EXPECT_EQ(guide->getSubStep(), 3) << "touches do not hurry the step";
    frames(59);
    EXPECT_EQ(guide->getSubStep(), 3) << "not before 2.0 s";
    // The Scheduler's first tick only starts a timer's clock, and 1/60 s does not add up
    // to 2.0 exactly: the step ends within two frames past 2.0 s.
    frames(3);
    ASSERT_EQ(guide->getSubStep(), 4) << "2.0 s after the prop";
    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_FALSE(level->instantCollect);
    EXPECT_FALSE(level->getIsPause());
}

TEST_F(LevelGuidesTest, GuideTenOhThreeRestocksOnceThroughThePanelUnderTheGuide)
{
    // Level 1 with 20 as the highest starts no guide of its own, so the one run by hand below has
    // the level to itself.
    startLevel(1, 20);
    const int id = 8;
    const int units = stock(id);
    const int diamonds = player->getZuanshi();
    // Set before runGuide, since step 1 lights up the button of this ingredient.
    guide->setShiCaiId(id);
    guide->runGuide(LevelGuides::kRestockGuide, 1);
    EXPECT_TRUE(level->getIsPause());
    tapOn(engine::formatString("Button_shicai_%d", id), 2);

    PauseLayer* pause = root->getPauseLayer();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isVisible()) << "the restock panel shows under the guide";
    EXPECT_TRUE(pause->getWidgetByName("Button_19_fianfei")->isVisible());
    EXPECT_FALSE(pause->getWidgetByName("Button_19_quding")->isVisible());
    EXPECT_FALSE(pause->getWidgetByName("Button_19_guanbi")->isVisible());
    frames(60); // the panel slides in; the target waited for it where it comes to rest
    const Rect board = GuideManage::centredBoxOf(pause->getWidgetByName("Image_19_buchong"));
    guideTap(mid(board));
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_EQ(stock(id), units + LevelGuides::kRestockUnits);
    EXPECT_EQ(player->getZuanshi(), diamonds + LevelGuides::kRestockDiamonds);
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(level->getIsPause());
    // The same spot again with the guide over: neither the panel nor the guide may hand out a
    // second restock.
    guideTap(mid(board));
    EXPECT_EQ(stock(id), units + LevelGuides::kRestockUnits) << "once only";

    // A guide cut short on its panel step leaves a panel that opens usable again.
    guide->runGuide(LevelGuides::kRestockGuide, 2);
    // Ends the guide without the tap that normally closes step 2, so the reset itself has to bring
    // back the buttons that step hides.
    guide->resetGuide();
    root->showBuchong(id);
    EXPECT_TRUE(pause->getWidgetByName("Button_19_quding")->isVisible());
    EXPECT_TRUE(pause->getWidgetByName("Button_19_guanbi")->isVisible());
    EXPECT_FALSE(pause->getWidgetByName("Button_19_fianfei")->isVisible());
}

TEST_F(LevelGuidesTest, GuideTenOhTwoEitherGoesOnOrRestartsTheLevel)
{
    for (const char* button : {"Button_5_buyong", "Button_5_jiaoxue"}) {
        const bool restart = std::string(button) == "Button_5_jiaoxue";
        startLevel(1, 20);
        // About 2 s of play, so that the clock is well above zero and a restart shows as a smaller
        // value.
        frames(120);
        const float clock = level->elapsed;
        ASSERT_GT(clock, 1.0f);
        // Back to 0 on each round, so the count read at the end comes from this round's button
        // alone.
        player->setYinDaoNum(0);
        guide->runGuide(LevelGuides::kHintGuide, 1);
        EXPECT_TRUE(level->getIsPause());
        tapAnywhere();
        EXPECT_EQ(guide->getSubStep(), 1) << "only the dialogue's buttons answer";
        YinDaoLayer* dialogue = root->getYinDaoLayer();
        ASSERT_NE(dialogue, nullptr);
        Widget* pressed = dialogue->seek(button);
        ASSERT_NE(pressed, nullptr) << button;
        guideTap(pressed->getWorldPosition());
        EXPECT_EQ(guide->getGuideId(), -1) << button;
        EXPECT_FALSE(level->getIsPause()) << button;
        EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), restart ? 1 : 0) << button;
        if (restart) {
            EXPECT_LT(level->elapsed, clock) << "the level starts again";
        } else {
            EXPECT_FLOAT_EQ(level->elapsed, clock) << "the level goes on where it stood";
        }
    }
}

TEST_F(LevelGuidesTest, GuideTenOhSixGivesAndUsesTheRestockProp)
{
    startLevel(3, 20);
    const int props = player->getDaoju(4);
    guide->runGuide(LevelGuides::kPropGuide, 1);
    tapAnywhere();
    ASSERT_EQ(guide->getSubStep(), 2);
    tapOn("Button_daoju04", 3);
    EXPECT_EQ(player->getDaoju(4), props) << "the prop given is the prop used";
    tapAnywhere();
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_FALSE(level->getIsPause());
}

TEST_F(LevelGuidesTest, GuideThreeServesADrinkThenHoldsTheClockUntilThePotCooks)
{
    startLevel(3, 3);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 3);
    EXPECT_EQ(guide->getSubStep(), 2) << "the arrival moved past the empty first step";
    const float patience = static_cast<float>(level->seatPatience[0]);
    // The cast drops the fraction: with patience 40 and 30 waited, 10 * 100 / 40 gives 25. A guest
    // a hair below the low mark therefore reads as the mark minus 1, which is why the check below
    // allows that value.
    const int left = static_cast<int>((patience - level->seatWaited[0]) * 100.0f / patience);
    EXPECT_TRUE(GameLayer::isLowPatience(left)) << left << " % left: the guest's bar is not red";
    EXPECT_GE(left, GameLayer::kLowPatiencePercent - 1) << "the guest has waited just past the low mark";
    EXPECT_TRUE(level->seatPatienceLow[0]);
    tapAnywhere();
    tapAnywhere();
    ASSERT_EQ(guide->getSubStep(), 4);
    const Rect drinks = GuideManage::boxOf(widget("Image_113"));
    // Ten units above would still hit the cook button's enlarged target, but not this one.
    guideTap(Vec2(mid(drinks).x, drinks.getMaxY() + 10.0f));
    EXPECT_EQ(guide->getSubStep(), 4) << "the target is the drink area's plain box";
    tapOn("Image_113", 5);
    EXPECT_FALSE(level->getIsPause()) << "the level runs while the drink flies";
    for (int i = 0; i < 600 && guide->getSubStep() == 5; ++i) {
        frames(1);
    }
    ASSERT_EQ(guide->getSubStep(), 6) << "the drink's arrival moves the guide on";

    // The five taps that follow let 180 frames pass, 3 s in all, and the level clock must not move
    // in any of them.
    const float clock = level->elapsed;
    tapAnywhere();
    tapAnywhere();
    tapOn("Button_shicai_2", 9);
    tapOn("Button_shicai_3", 10);
    tapOn("Button_shicai_11", 11);
    EXPECT_FLOAT_EQ(level->elapsed, clock) << "steps 6 to 11 keep the level paused";
    EXPECT_TRUE(level->getIsPause());
    const Rect cook = GuideManage::boxOf(widget("CheckBox_anniu_1"));
    // Not tapOn, which expects a next step: this tap ends the guide, starts the pot and lets the
    // level run again.
    guideTap(mid(cook));
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 8);
    EXPECT_EQ(level->cooking, 1);
    EXPECT_FALSE(level->getIsPause());
}

TEST_F(LevelGuidesTest, GuideTwoAndFiveEndWithTheirTutorialCount)
{
    // Guide 2's ingredients follow its three dialogue steps.
    startLevel(2, 2);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 2);
    tapAnywhere();
    tapAnywhere();
    tapAnywhere();
    // The three taps above used up steps 1 to 3, so this ingredient is step 4 and its tap leads to
    // 5.
    tapOn("Button_shicai_2", 5);
    tapOn("Button_shicai_4", 6);
    tapOn("Button_shicai_8", 7);
    EXPECT_EQ(level->selectedShiCai.size(), 3u);
    guideTap(mid(GuideManage::boxOf(widget("CheckBox_anniu_1"))));
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 5);
    EXPECT_EQ(level->cooking, 1);

    startLevel(5, 5);
    untilFirstGuest();
    ASSERT_EQ(guide->getGuideId(), 5);
    EXPECT_EQ(level->guideSeat, 2);
    for (int step = 1; step <= 3; ++step) {
        // Checked before each tap, so the level has to stay paused between steps and resume only
        // after the third.
        EXPECT_TRUE(level->getIsPause()) << "step " << step;
        tapAnywhere();
    }
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 14);
    EXPECT_FALSE(level->getIsPause());
}

} // namespace
