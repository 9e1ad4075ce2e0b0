#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/EventTouch.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/core/Rect.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/platform/UserDefault.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/DengDaiLayer.h"
#include "game/core/PaidButton.h"
#include "game/screens/menu/GameMenu.h"
#include "game/screens/shop/GuangGaoLayer.h"
#include "game/level/GameOverLayer.h"
#include "game/base/GameRandom.h"
#include "game/level/PauseLayer.h"
#include "game/data/SXml.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/player/UserData.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/render/game/level/ResultFigures.h"
#include "tests/render/game/root/RootLayerTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusingStore.h"

namespace {

using engine::ui::Widget;

// The game's draws, replaced by a list the test sets; 0 once it runs out.
std::vector<int> draws;
size_t nextDraw = 0;
int scriptedRand()
{
    return nextDraw < draws.size() ? draws[nextDraw++] : 0;
}

class GameOverLayerTest : public roottest::RootLayerTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        runLoadingSteps();
        // The start's advert and waiting overlay would take the taps meant for the result.
        for (GuangGaoLayer* advert : children<GuangGaoLayer>()) {
            root->removeChild(advert);
        }
        root->hideDengDai();
        for (DengDaiLayer* waiting : children<DengDaiLayer>()) {
            root->removeChild(waiting);
        }
        player = UserData::getInstance();
        player->addTili(-10);
        player->setDangqianGuanka(3);
        player->vipLevel = 0;
        setPurse(1000, 20);
        draws.clear();
        nextDraw = 0;
        setGameRandom(&scriptedRand);
    }
    void TearDown() override
    {
        setGameRandom(nullptr);
        RootLayerTest::TearDown();
    }

    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }

    GameOverLayer* result() const { return only<GameOverLayer>(); }
    Widget* widget(const std::string& name) const
    {
        GameOverLayer* shown = result();
        Widget* found = shown != nullptr ? shown->getWidgetByName(name) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const std::string& name) const
    {
        const Widget* found = widget(name);
        return found != nullptr && found->isVisible();
    }
    std::string label(const std::string& name) const { return text(result(), name); }

    // Down and up on the widget's centre, through the event dispatcher.
    void tap(Widget* target)
    {
        ASSERT_NE(target, nullptr);
        const engine::Vec2 at = target->getParent()->convertToWorldSpace(target->getPosition());
        engine::Touch* finger = new engine::Touch();
        finger->setTouchPoint(0, at.x, director->getWinSize().height - at.y);
        for (const auto phase : {engine::EventTouch::Phase::BEGAN, engine::EventTouch::Phase::ENDED}) {
            engine::EventTouch event;
            event.setPhase(phase);
            event.setTouches({finger});
            director->getEventDispatcher()->dispatchEvent(&event);
        }
        finger->release();
    }

    // Frames until the named widget shows and takes taps, its entrance and its wait over
    // (at most the seconds given); false when it never does.
    bool playUntilShown(const std::string& name, float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            advance(kFrame);
            if (takesTaps(name)) {
                return true;
            }
        }
        return false;
    }
    bool takesTaps(const std::string& name) const
    {
        return shown(name) && widget(name)->isTouchEnabled() && widget(name)->touchGateRefusal() == nullptr;
    }
    // Frames until the named widget shows (at most the seconds given).
    bool playUntilVisible(const std::string& name, float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f) && !shown(name); ++frame) {
            advance(kFrame);
        }
        return shown(name);
    }
    // A won level as its end leaves it: what it gives banked (a first three-star win's
    // chest too), then its result.
    void win(int oldStars, int stars, int served, int satisfied, int unsatisfied, int staminaReward)
    {
        GameOverLayer::bank(served, satisfied, unsatisfied);
        const std::vector<int> chest = stars == 3 && oldStars < 3 ? GameOverLayer::bankChest(3) : std::vector<int>{};
        root->showGameOverWin(oldStars, stars, served, satisfied, unsatisfied, 3, staminaReward, chest);
    }

    void setPurse(int coins, int diamonds)
    {
        player->addJinbi(coins - player->getJinbi());
        player->addZuanshi(diamonds - player->getZuanshi());
    }

    UserData* player = nullptr;
};

TEST(GameOverLayerDrawTest, TheDrawWalksTheRunningSumOfTheOdds)
{
    SXml table;
    const char* xml = "<RECORDS><RECORD id=\"1\" odds=\"10\"/><RECORD id=\"2\" odds=\"20\"/>"
                      "<RECORD id=\"3\" odds=\"30\"/><RECORD id=\"5\" odds=\"x\"/></RECORDS>";
    ASSERT_TRUE(table.parse(reinterpret_cast<const unsigned char*>(xml), std::strlen(xml)));
    const int cases[][2] = {{0, 1}, {9, 1}, {10, 2}, {29, 2}, {30, 3}, {59, 3}, {60, 0}, {99, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameOverLayer::prizeRowFor(&table, c[0]), c[1]) << "r = " << c[0];
    }
    EXPECT_EQ(GameOverLayer::prizeRowFor(nullptr, 0), 0) << "no table, no prize";
}

// Every draw of the bundle's level chest hits a prize row: none shows the empty placeholder.
TEST(GameOverLayerDrawTest, EveryDrawOfTheChestTableWinsAPrize)
{
    std::ifstream file(ENGINE_SOURCE_RESOURCES "/xml/prize.xml", std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SXml table;
    ASSERT_TRUE(table.parse(reinterpret_cast<const unsigned char*>(xml.data()), xml.size()));
    for (int r = 0; r < 100; ++r) {
        EXPECT_NE(GameOverLayer::prizeRowFor(&table, r), 0) << "draw " << r << " wins nothing";
    }
}

TEST(GameOverLayerDrawTest, TheVipBonusIsThePartAboveTheTotalAndNeverNegative)
{
    EXPECT_EQ(GameOverLayer::vipBonusFor(1.1f, 1000), 100);
    EXPECT_EQ(GameOverLayer::vipBonusFor(1.2f, 1000), 200);
    EXPECT_EQ(GameOverLayer::vipBonusFor(1.1f, 0), 0);
    EXPECT_EQ(GameOverLayer::vipBonusFor(0.0f, 500), 0) << "a missing VIP row takes nothing away";
}

TEST_F(GameOverLayerTest, ALostLevelCountsItsLinesBanksTheTotalAndGivesAProp)
{
    const int props = player->getDaoju(7);
    // 300 coins, 1 pleased and 5 displeased guests, level 3, too many displeased.
    root->showGameOverLose(0, 300, 1, 5, 3, 3);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(player->getDaoju(7), props + 1) << "banked as the result opens";
    EXPECT_EQ(label("Label_tiaojian"), "差评太多了");
    EXPECT_TRUE(shown("Label_sanxingkq")) << "a loss shows the three-star hint";
    EXPECT_FALSE(dynamic_cast<engine::ui::CheckBox*>(widget("CheckBox_bxzb"))->getSelectedState())
        << "a lost level's chest carries no tick";
    EXPECT_TRUE(shown("CheckBox_bxzb"));
    EXPECT_TRUE(player->getShibaiTishi());
    EXPECT_EQ(label("AtlasLabel_mys01"), "1");
    EXPECT_EQ(label("AtlasLabel_bmys01"), "5");
    EXPECT_FALSE(shown("Image_sljb01"));

    play(0.05f);
    EXPECT_TRUE(shown("Image_sljb01")) << "the coins line pops in first";
    ASSERT_TRUE(playUntilShown("Button_14_guanbi", 6.0f));
    EXPECT_EQ(result()->fenshuJieduan, 6);
    EXPECT_EQ(label("AtlasLabel_sljb02"), ";300");
    EXPECT_EQ(label("AtlasLabel_myb01"), ";100");
    EXPECT_EQ(label("AtlasLabel_bmyb01"), "<500");
    EXPECT_TRUE(shown("Button_17_congwan"));
    EXPECT_EQ(player->getJinbi(), 1000) << "a total of 0 banks nothing";
    EXPECT_EQ(player->getDaoju(7), props + 1) << "one prop, not one more at the end";
    play(1.0f);
    EXPECT_EQ(label("AtlasLabel_16_jinbi3"), "0") << "the total after the displeased line";
    EXPECT_FALSE(shown("AtlasLabel_vipjiacheng"));
}

// The three-star hint and the chest beside the stars follow the stars the level had
// before this play: a chest earned already is dimmed and asks for nothing, won or lost.
TEST_F(GameOverLayerTest, TheChestHintFollowsTheStarsTheLevelHadBefore)
{
    struct Case {
        bool won;
        int oldStars;
        int stars;
        bool hint;
        bool bright;
        bool ticked;
    };
    const Case cases[] = {
        {false, 0, 0, true, true, false},
        {false, 2, 0, true, true, false},
        {false, 3, 0, false, false, false},
        {true, 0, 1, true, true, false},
        {true, 1, 2, true, true, false},
        {true, 2, 3, false, true, true},
        {true, 3, 2, false, false, false},
        {true, 3, 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.won ? "won" : "lost") + " with " + std::to_string(c.oldStars) + " stars before");
        if (c.won) {
            root->showGameOverWin(c.oldStars, c.stars, 500, 4, 1, 3, 2, {});
        } else {
            root->showGameOverLose(c.oldStars, 120, 0, 2, 3, 1);
        }
        ASSERT_NE(result(), nullptr);
        EXPECT_EQ(shown("Label_sanxingkq"), c.hint);
        const auto* chest = dynamic_cast<engine::ui::CheckBox*>(widget("CheckBox_bxzb"));
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->isBright(), c.bright);
        EXPECT_EQ(chest->getSelectedState(), c.ticked) << "only three stars tick the chest beside the hint";
        result()->removeFromParent();
    }
}

// A lost level ends when its result opens: the total is banked then, and the purse
// shows it once the count-up comes to it.
TEST_F(GameOverLayerTest, ALostResultBanksAsItOpensAndThePurseCountsWithIt)
{
    const int props = player->getDaoju(7);
    root->showGameOverLose(0, 300, 2, 1, 3, 1);
    EXPECT_EQ(player->getJinbi(), 1000 + 300 + 200 - 100);
    EXPECT_EQ(player->getDaoju(7), props + 1);
    EXPECT_EQ(label("AtlasLabel_jinbi"), "1000");
    ASSERT_TRUE(playUntilShown("Button_17_congwan", 6.0f));
    EXPECT_EQ(label("AtlasLabel_jinbi"), "1400");
    EXPECT_EQ(player->getJinbi(), 1400);
    EXPECT_EQ(player->getDaoju(7), props + 1);
}

// The won result shows what the level's end stored and stores nothing itself.
TEST_F(GameOverLayerTest, AWonResultOnlyShowsWhatTheLevelsEndStored)
{
    const int tili = player->getTili();
    const int props = player->getDaoju(7);
    root->showGameOverWin(1, 2, 500, 4, 1, 3, 5, {});
    EXPECT_EQ(label("AtlasLabel_16_zuanshi"), "5");
    ASSERT_TRUE(playUntilShown("Button_16_next", 6.0f));
    EXPECT_EQ(label("AtlasLabel_16_jinbi3"), "800");
    EXPECT_EQ(player->getJinbi(), 1000);
    EXPECT_EQ(player->getDaoju(7), props);
    EXPECT_EQ(player->getTili(), tili);
}

TEST_F(GameOverLayerTest, TwoStarsComeOneByOneAndTheEndButtonsWaitForTheCountUp)
{
    // Had 1 star, now 2; 500 served, 4 pleased, 1 displeased; stamina reward 2.
    win(1, 2, 500, 4, 1, 2);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(label("AtlasLabel_16_zuanshi"), "2");
    EXPECT_EQ(label("AtlasLabel_jinbi"), "1000") << "the purse waits for the count-up";
    EXPECT_TRUE(shown("Label_sanxingkq"));
    EXPECT_FALSE(shown("Image_xx01"));
    play(0.25f);
    EXPECT_FALSE(shown("Image_xx01")) << "the first star sparkles from 0.2 s";
    drawScene("result-first-star.png");
    play(0.6f);
    EXPECT_TRUE(shown("Image_xx01"));
    EXPECT_TRUE(shown("Image_xx02"));
    EXPECT_FALSE(shown("Image_xx03"));

    bool early = false;
    for (int frame = 0; frame < 6 * 60 && !shown("Button_16_next"); ++frame) {
        early = early || shown("Button_14_guanbi") || shown("Button_16_congwan");
        advance(kFrame);
    }
    EXPECT_FALSE(early) << "no end button before the count-up is done";
    EXPECT_TRUE(shown("Button_16_next"));
    EXPECT_EQ(player->getJinbi(), 1000 + 500 + 400 - 100);
    EXPECT_EQ(label("AtlasLabel_jinbi"), "1800");
    EXPECT_FALSE(shown("Panel_zedang"));
    // The buttons grow in and take no tap in their first 0.6 s.
    tap(widget("Button_16_next"));
    EXPECT_NE(result(), nullptr) << "a tap while the button comes in";
    play(PaidButton::kEntranceSeconds + kFrame);
    tap(widget("Button_16_next"));
    EXPECT_NE(result(), nullptr) << "a tap after the entrance, within the button's first 0.6 s";
    play(PaidButton::kWaitSeconds - PaidButton::kEntranceSeconds);

    drawScene("result-won-two-stars.png");
    tap(widget("Button_16_next"));
    EXPECT_EQ(result(), nullptr) << "the next button closes the result";
    ASSERT_NE(root->getGameMenu(), nullptr);
    EXPECT_TRUE(root->getGameMenu()->isVisible());
}

// A tap on the result before its count-up has ended ends it: every line and the total
// at their final values, the purse with them, and the end buttons coming in, which then
// wait their 0.6 s like every button that leads on to spending.
TEST_F(GameOverLayerTest, ATapEndsTheCountUpAndTheButtonsStillWait)
{
    struct Case {
        const char* name;
        float tapAfter;
    };
    const Case cases[] = {{"a tap while the stars come", 0.1f}, {"a tap in the count-up", 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPurse(1000, 20);
        // 500 served, 4 pleased, 1 displeased: a total of 800.
        win(1, 2, 500, 4, 1, 2);
        play(c.tapAfter);
        ASSERT_FALSE(shown("Button_16_next"));
        tap(widget("Image_board"));
        int frames = 0;
        for (; frames < 60 && !shown("Button_16_next"); ++frames) {
            advance(kFrame);
        }
        EXPECT_TRUE(shown("Button_16_next")) << "the stars end, then the count-up ends at once";
        EXPECT_EQ(result()->fenshuJieduan, 6);
        EXPECT_EQ(label("AtlasLabel_sljb02"), ";500");
        EXPECT_EQ(label("AtlasLabel_myb01"), ";400");
        EXPECT_EQ(label("AtlasLabel_bmyb01"), "<100");
        EXPECT_EQ(label("AtlasLabel_16_jinbi3"), "800");
        EXPECT_EQ(label("AtlasLabel_jinbi"), "1800");
        EXPECT_FALSE(takesTaps("Button_16_next"));
        // Within a frame: the clock may count the frame the button came in.
        play(PaidButton::kWaitSeconds - 2.0f * kFrame);
        EXPECT_FALSE(takesTaps("Button_16_congwan")) << "a replay costs stamina: it waits 0.6 s";
        play(3.0f * kFrame);
        EXPECT_TRUE(takesTaps("Button_16_congwan"));
        EXPECT_EQ(label("AtlasLabel_16_jinbi3"), "800") << "no line still flying changes the total";
        result()->removeFromParent();
    }
}

TEST_F(GameOverLayerTest, VipLevelTwoWaitsASecondAndCountsItsBonusIntoTheBank)
{
    player->vipLevel = 2;
    // 1000 served, no guests either way: a total of 1000, VIP 2 adds 20 %.
    win(3, 3, 1000, 0, 0, 2);
    ASSERT_TRUE(playUntilShown("Button_16_next", 10.0f));
    EXPECT_TRUE(dynamic_cast<engine::ui::CheckBox*>(widget("CheckBox_bxzb"))->isBright() == false)
        << "three stars again: the chest icon is dimmed";
    EXPECT_EQ(label("AtlasLabel_vipjiacheng"), ";200");
    EXPECT_EQ(player->getJinbi(), 1000 + 1200);
    EXPECT_FALSE(shown("Panel_zedang")) << "no chest on a repeated three-star win";
}

TEST_F(GameOverLayerTest, TheFirstThreeStarWinOpensTheChestWithRowSixFirst)
{
    // Three prizes; draws 0 (row 1), 5 (row 2), 10 (row 4); the first chest makes the
    // first prize row 6 (200 coins).
    draws = {1, 0, 5, 10};
    const int ingredient4 = player->cailiaoList.at(4).num;
    const int ingredient6 = player->cailiaoList.at(6).num;
    win(2, 3, 300, 0, 0, 5);
    // The win stored the chest with the total: 200 coins, 5 of ingredient 4, 7 of 6.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("guanka_sanxing_3", false));
    EXPECT_EQ(player->getIntForKey("diyicibaoxiang", 0), 1);
    EXPECT_EQ(player->getJinbi(), 1500);
    EXPECT_EQ(player->cailiaoList.at(4).num, ingredient4 + 5);
    EXPECT_EQ(player->cailiaoList.at(6).num, ingredient6 + 7);
    play(1.5f);
    EXPECT_FALSE(shown("CheckBox_bxzb")) << "the chest unlocks in its place";
    ASSERT_TRUE(playUntilShown("Panel_zedang", 8.0f));
    play(0.3f);
    drawScene("result-chest-opening.png");
    EXPECT_FALSE(shown("Button_16_next"));
    ASSERT_TRUE(playUntilShown("Button_lingqu", 3.0f));
    // The prizes leave the chest 0.5 s after it starts opening and take 0.3 s.
    play(0.5f);
    GameOverLayer* shownResult = result();
    EXPECT_EQ(shownResult->prizeCount, 3);
    EXPECT_EQ(shownResult->prizeIds[0], 6);
    EXPECT_EQ(shownResult->prizeIds[1], 2);
    EXPECT_EQ(shownResult->prizeIds[2], 4);
    EXPECT_TRUE(shown("Button_fanbei"));
    Widget* slot = widget("Image_prizewenli_1");
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(slot->getPosition(), engine::Vec2(425.0f, 262.0f)) << "three prizes rest at their own icons";
    EXPECT_EQ(text(slot, "AtlasLabel_num"), ":5");
    drawScene("result-chest-open.png");

    tap(widget("Button_lingqu"));
    EXPECT_FALSE(shown("Button_lingqu"));
    EXPECT_EQ(player->getJinbi(), 1500) << "the collect only shows what the win stored";
    EXPECT_EQ(player->cailiaoList.at(4).num, ingredient4 + 5);
    EXPECT_EQ(player->cailiaoList.at(6).num, ingredient6 + 7);
    ASSERT_TRUE(playUntilShown("Button_16_next", 2.0f));
    EXPECT_FALSE(shown("Panel_zedang"));
    ASSERT_NE(shownResult->unlockedChest, nullptr);
    EXPECT_EQ(shownResult->unlockedChest->getAnimation()->getCurrentMovementID(), "bx03")
        << "the spent chest beside the stars stands open";
    EXPECT_TRUE(shown("Button_16_congwan"));
    EXPECT_TRUE(shown("Button_14_guanbi"));
}

// The purse of the won result counts with the count-up, from the coins the player had
// before the level up to those and the total; the chest's coins, stored with the win,
// join it only as the chest opens.
TEST_F(GameOverLayerTest, ThePurseCountsWithTheResultAndTheChestsCoinsComeWithTheChest)
{
    // The first chest: row 6 (200 coins) first, then rows 2 and 4 (ingredients).
    draws = {1, 0, 5, 10};
    win(2, 3, 300, 0, 0, 5);
    ASSERT_EQ(player->getJinbi(), 1000 + 300 + 200);
    std::vector<int> beforeChest;
    for (int frame = 0; frame < 12 * 60 && !shown("Panel_zedang"); ++frame) {
        beforeChest.push_back(std::stoi(label("AtlasLabel_jinbi")));
        advance(kFrame);
    }
    ASSERT_TRUE(shown("Panel_zedang")) << "the chest never came";
    ASSERT_FALSE(beforeChest.empty());
    EXPECT_EQ(beforeChest.front(), 1000) << "the purse starts from the coins before the level";
    EXPECT_EQ(beforeChest.back(), 1300) << "the count-up's total, not yet the chest's coins";
    bool between = false;
    for (size_t i = 0; i < beforeChest.size(); ++i) {
        EXPECT_LE(beforeChest[i], 1300) << "frame " << i << ": the chest's coins before the chest";
        if (i > 0) {
            EXPECT_GE(beforeChest[i], beforeChest[i - 1]) << "frame " << i << ": the purse went back";
        }
        between = between || (beforeChest[i] > 1000 && beforeChest[i] < 1300);
    }
    EXPECT_TRUE(between) << "the purse jumped instead of counting";
    ASSERT_TRUE(playUntilShown("Button_lingqu", 3.0f));
    EXPECT_EQ(label("AtlasLabel_jinbi"), "1500") << "the chest opened: its coins are shown";
}

// The prizes fly from their places into the store, where they meet: their amounts
// never run into each other on the way (neither after a collect nor after the doubled one).
TEST_F(GameOverLayerTest, ThePrizeAmountsNeverOverlapOnTheirWayIntoTheStore)
{
    player->setIntForKey("diyicibaoxiang", 1);
    const auto worldBox = [](const engine::Node* node) {
        const engine::Rect local = node->getBoundingBox();
        const engine::Vec2 low = node->getParent()->convertToWorldSpace(local.origin);
        const engine::Vec2 high = node->getParent()->convertToWorldSpace(engine::Vec2(local.getMaxX(), local.getMaxY()));
        return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    };
    const auto onScreen = [](const engine::Node* node) {
        for (; node != nullptr; node = node->getParent()) {
            if (!node->isVisible()) {
                return false;
            }
        }
        return true;
    };
    for (const char* button : {"Button_lingqu", "Button_fanbei"}) {
        SCOPED_TRACE(button);
        // Three kinds: crab sticks, beef and shrimps.
        draws = {1, 13, 0, 5};
        nextDraw = 0;
        setPurse(1000, 20);
        root->showGameOverWin(0, 3, 0, 0, 0, 3, 5, GameOverLayer::bankChest(3));
        ASSERT_TRUE(playUntilShown(button, 12.0f));
        play(1.0f);
        ASSERT_EQ(result()->prizeCount, 3);
        std::vector<Widget*> amounts;
        for (int i = 0; i < 3; ++i) {
            Widget* icon = widget(engine::formatString("Image_prizewenli_%d", i));
            ASSERT_NE(icon, nullptr);
            icon->retain(); // the flight's end removes it
            amounts.push_back(engine::ui::WidgetSeek::findByName(icon, "AtlasLabel_num"));
            ASSERT_NE(amounts.back(), nullptr);
        }
        tap(widget(button));
        for (int frame = 0; frame < 3 * 60; ++frame) {
            advance(kFrame);
            std::vector<engine::Rect> boxes;
            for (Widget* amount : amounts) {
                if (amount->getParent() != nullptr && amount->getParent()->getParent() != nullptr && onScreen(amount)) {
                    boxes.push_back(worldBox(amount));
                }
            }
            for (size_t a = 0; a < boxes.size(); ++a) {
                for (size_t b = a + 1; b < boxes.size(); ++b) {
                    const bool apart = boxes[a].getMaxX() <= boxes[b].getMinX() || boxes[b].getMaxX() <= boxes[a].getMinX()
                        || boxes[a].getMaxY() <= boxes[b].getMinY() || boxes[b].getMaxY() <= boxes[a].getMinY();
                    EXPECT_TRUE(apart) << "frame " << frame << ": two amounts overlap";
                }
            }
        }
        for (Widget* amount : amounts) {
            amount->getParent()->release();
        }
        result()->removeFromParent();
    }
}

TEST_F(GameOverLayerTest, VipLevelThreeDoublesTheShownAndCollectedPrizes)
{
    player->vipLevel = 3;
    // Two prizes, the first chest: row 6 (200 coins) first, then row 2 (5 of ingredient 4).
    draws = {0, 0, 5};
    const int ingredient4 = player->cailiaoList.at(4).num;
    const int before = player->getJinbi();
    win(0, 3, 0, 0, 0, 5);
    EXPECT_EQ(player->getJinbi(), before + 400) << "stored with the win, doubled";
    EXPECT_EQ(player->cailiaoList.at(4).num, ingredient4 + 10);
    ASSERT_TRUE(playUntilShown("Button_lingqu", 12.0f));
    Widget* first = widget("Image_erzuobiao0");
    EXPECT_EQ(text(first, "AtlasLabel_num"), ":200") << "before the flip";
    play(1.0f);
    EXPECT_EQ(text(first, "AtlasLabel_num"), ":400") << "the flip doubles the shown amount";
    EXPECT_EQ(text(widget("Image_erzuobiao1"), "AtlasLabel_num"), ":10");
    const int coins = player->getJinbi();
    tap(widget("Button_lingqu"));
    EXPECT_FALSE(shown("Button_lingqu"));
    EXPECT_EQ(player->getJinbi(), coins) << "nothing more on the collect";
    EXPECT_EQ(player->cailiaoList.at(4).num, ingredient4 + 10);
}

// Draws of one kind make one prize with their sum: the chest never shows one ingredient
// twice. Crab sticks (ingredient 7) are 3 a row in rows 5 (draws 13 to 15) and 15 (44, 45).
TEST_F(GameOverLayerTest, DrawsOfOneKindShowAsOnePrizeWithTheirSum)
{
    player->setIntForKey("diyicibaoxiang", 1);
    struct Case {
        const char* name;
        std::vector<int> draws;
        std::vector<std::string> icons;
        std::vector<std::string> counts;
        int crabs;
    };
    const Case cases[] = {
        {"two rows of crab and beef", {1, 13, 44, 0}, {"Image_erzuobiao0", "Image_erzuobiao1"}, {":6", ":4"}, 6},
        {"one row twice", {0, 14, 14}, {"Image_erzuobiao2"}, {":6"}, 6},
        {"three kinds", {1, 13, 0, 5}, {"Image_prizewenli_0", "Image_prizewenli_1", "Image_prizewenli_2"},
            {":3", ":4", ":5"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draws = c.draws;
        nextDraw = 0;
        const int crabs = player->cailiaoList.at(7).num;
        root->showGameOverWin(0, 3, 0, 0, 0, 3, 5, GameOverLayer::bankChest(3));
        EXPECT_EQ(player->cailiaoList.at(7).num, crabs + c.crabs) << "stored with the win";
        ASSERT_TRUE(playUntilShown("Button_lingqu", 12.0f));
        play(0.5f);
        ASSERT_EQ(result()->prizeCount, static_cast<int>(c.icons.size()));
        int shownIcons = 0;
        for (const char* slot : {"Image_prizewenli_0", "Image_prizewenli_1", "Image_prizewenli_2", "Image_erzuobiao0",
                 "Image_erzuobiao1", "Image_erzuobiao2"}) {
            shownIcons += shown(slot) ? 1 : 0;
        }
        EXPECT_EQ(shownIcons, static_cast<int>(c.icons.size()));
        for (size_t i = 0; i < c.icons.size(); ++i) {
            EXPECT_TRUE(shown(c.icons[i])) << c.icons[i];
            EXPECT_EQ(text(widget(c.icons[i]), "AtlasLabel_num"), c.counts[i]) << c.icons[i];
        }
        EXPECT_EQ(widget(c.icons[0])->getPositionX(), c.icons.size() == 1 ? 425.0f : c.icons.size() == 2 ? 350.0f : 285.0f)
            << "a lone prize rests at the centre";
        tap(widget("Button_lingqu"));
        EXPECT_EQ(player->cailiaoList.at(7).num, crabs + c.crabs);
        result()->removeFromParent();
    }
}

TEST_F(GameOverLayerTest, DoubleCollectNeedsEightDiamondsAndDoublesTwoPrizes)
{
    player->setIntForKey("diyicibaoxiang", 1);
    // Two prizes: rows 6 (200 coins) and 1 (4 of ingredient 3) by the running sums of the
    // table.
    draws = {0, 16, 0};
    setPurse(1000, 7);
    win(0, 3, 0, 0, 0, 5);
    // While it grows in and in its first 0.6 s, the paid button takes no tap.
    ASSERT_TRUE(playUntilVisible("Button_fanbei", 12.0f));
    tap(widget("Button_fanbei"));
    EXPECT_TRUE(children<ShouChongLiBaoLayer>().empty()) << "a tap while the button comes in";
    play(0.5f);
    tap(widget("Button_fanbei"));
    EXPECT_TRUE(children<ShouChongLiBaoLayer>().empty()) << "a tap within its first 0.6 s";
    ASSERT_TRUE(playUntilShown("Button_fanbei", 1.0f));
    play(0.5f);
    GameOverLayer* shownResult = result();
    ASSERT_EQ(shownResult->prizeCount, 2);
    const int first = shownResult->prizeIds[0];
    const int second = shownResult->prizeIds[1];
    EXPECT_EQ(widget("Image_erzuobiao1")->getPosition(), engine::Vec2(500.0f, 262.0f))
        << "two prizes rest at the two-prize icons";
    EXPECT_FALSE(shown("Image_prizewenli_0"));

    tap(widget("Button_fanbei"));
    EXPECT_EQ(children<ShouChongLiBaoLayer>().size(), 1u) << "7 diamonds: the shortage pop-up";
    EXPECT_EQ(player->getZuanshi(), 7);
    EXPECT_TRUE(shown("Button_lingqu"));
    EXPECT_TRUE(shown("Button_fanbei"));

    root->removeChild(only<ShouChongLiBaoLayer>());
    setPurse(player->getJinbi(), 8);
    const int coins = player->getJinbi();
    tap(widget("Button_fanbei"));
    EXPECT_EQ(player->getZuanshi(), 0) << "exactly 8 diamonds are enough";
    SXml* prizes = shownResult->prizeXml;
    ASSERT_NE(prizes, nullptr);
    // The win stored the prizes once; the diamonds buy them once more.
    int expected = coins;
    for (const int row : {first, second}) {
        if (prizes->getInt(row, "type", 0) == GameOverLayer::kCoinPrize) {
            expected += prizes->getInt(row, "amount", 0);
        }
    }
    EXPECT_EQ(player->getJinbi(), expected);
    ASSERT_TRUE(playUntilShown("Button_16_congwan", 3.0f));

    tap(widget("Button_16_congwan"));
    EXPECT_EQ(result(), nullptr) << "the replay closes the result";
    ASSERT_NE(root->getPauseLayer(), nullptr);
    EXPECT_TRUE(root->getPauseLayer()->isVisible()) << "the level start opens";
}

// A loss whose coins or prop the store drops keeps neither: the result counts no earnings,
// its purse shows the coins the store holds, and the player is told; stored whole, the
// same loss banks 500 coins and the prop.
TEST_F(GameOverLayerTest, ALossTheStoreDropsCountsNothingAndShowsTheStoredPurse)
{
    const hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
    player->addJinbi(700 - player->getJinbi());
    player->addDaoju(7, 2 - player->getDaoju(7));
    // Two changes, each written with the count of changes: the fifth write is past them.
    for (const int nth : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE("write " + std::to_string(nth) + " refused");
        const int coins = player->getJinbi();
        const int props = player->getDaoju(7);
        testsupport::LogCapture log;
        {
            testsupport::RefusingStore refusing(nth);
            ASSERT_TRUE(refusing.ready());
            // 300 coins, 3 pleased and 1 displeased guest: 500 to bank.
            root->showGameOverLose(0, 300, 3, 1, 3, 1);
        }
        ASSERT_NE(result(), nullptr);
        ASSERT_TRUE(playUntilShown("Button_17_congwan", 6.0f));
        if (nth == 5) {
            EXPECT_EQ(resulttest::figures(result()), "won 0 stars 0 served 300 happy 300 unhappy 100 level 3 stamina -");
            EXPECT_EQ(store->integerForKey("jinbi", -1), coins + 500);
            EXPECT_EQ(label("AtlasLabel_jinbi"), std::to_string(coins + 500));
            EXPECT_EQ(player->getDaoju(7), props + 1);
            break;
        }
        EXPECT_EQ(resulttest::figures(result()), "won 0 stars 0 served 0 happy 0 unhappy 0 level 3 stamina -");
        EXPECT_EQ(player->getJinbi(), coins);
        EXPECT_EQ(store->integerForKey("jinbi", -1), coins);
        EXPECT_EQ(label("AtlasLabel_jinbi"), std::to_string(coins));
        EXPECT_EQ(player->getDaoju(7), props);
        EXPECT_EQ(store->integerForKey("daoju7_num", -1), props);
        EXPECT_TRUE(log.contains("PlayerBatch: the lost level was not stored"));
        EXPECT_TRUE(log.contains("PlayerBatch: the player is told: 存档文件不能写入，本次进度不保存"));
        result()->removeFromParent();
    }
}

// The lost result tells the menu's hint whether the level came close: level 3 asks for
// 90 coins, and 63 (70 %) came close.
TEST_F(GameOverLayerTest, TheLostResultSaysWhetherTheLevelCameClose)
{
    const struct {
        int coins;
        bool close;
    } cases[] = {{62, false}, {63, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        root->showGameOverLose(0, c.coins, 0, 0, 3, 1);
        EXPECT_TRUE(player->getShibaiTishi());
        EXPECT_EQ(player->getShibaiChayidian(), c.close);
        result()->removeFromParent();
    }
}

TEST_F(GameOverLayerTest, TheLostResultReplaysFromItsLevelStart)
{
    root->showGameOverLose(0, 120, 0, 2, 3, 1);
    EXPECT_EQ(label("Label_tiaojian"), "金币没有达到目标");
    ASSERT_TRUE(playUntilShown("Button_17_congwan", 6.0f));
    EXPECT_EQ(player->getJinbi(), 1000) << "120 - 200 banks nothing";
    drawScene("result-lost.png");
    Widget* replay = widget("Button_17_congwan");
    tap(replay);
    EXPECT_EQ(result(), nullptr);
    EXPECT_TRUE(root->getPauseLayer()->isVisible());
}

} // namespace
