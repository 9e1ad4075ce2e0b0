/*
 * Tests the upgrade screen's whole round: which cards are open, what an upgrade costs, buying it,
 * counting it down, finishing it and returning to the menu or level. A purchase is kept in three
 * stored keys per kind, so tests can write these keys to start from a running upgrade. Time comes
 * from the fixture's clock now, and the screen acts on it when its countdown ticks, so a test
 * moves the clock first and then lets a second of frames pass. A derived fixture repeats the setup
 * with a price table that lacks a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "game/tutorial/GuideManage.h"
#include "game/screens/shop/JingBibuzu.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Vec2;
using engine::ui::Widget;
using roottest::RootLayerTest;

// Kind indices as the screen and its stored keys use them. Their order matters when two upgrades
// are due together: the lower one completes first.
const int kDcl = 3;
const int kYinliao = 6;
const int kDianshi = 1;

// The upgrade screen over the main menu, opened as the menu's upgrade button does, with a
// device clock the test moves and only real taps.
class ShengJiTest : public RootLayerTest {
protected:
    // Level 7 is the highest opening level among the kinds a player can reach here, so no card
    // these tests use is locked.
    void beforeScene() override
    {
        player = UserData::getInstance();
        player->setGuankaTh(7);
    }
    // The frame of zero length lets the new screen settle without bringing its countdown nearer.
    // The result may be null, so callers assert on it.
    ShengJi* open()
    {
        root->createShengJi();
        screen = root->getShengJi();
        advance(0.0f);
        return screen;
    }
    // Leaves by the back button, and forgets the pointer because the screen is gone after the
    // frame.
    void close()
    {
        tapWidget(widget("Button_fanhui"));
        advance(1.0f / 60.0f);
        screen = nullptr;
    }
    Widget* widget(const std::string& name) const { return dynamic_cast<Widget*>(find(screen, name)); }
    Widget* inKind(int index, const std::string& name) const
    {
        return dynamic_cast<Widget*>(find(screen->kindPanel(index), name));
    }
    // The small and the expanded part of a card hold nodes of the same name, such as
    // AtlasLabel_410, so the search has to begin in the right part.
    Widget* big(int index, const std::string& name) const
    {
        return dynamic_cast<Widget*>(find(inKind(index, "Panel_dadj"), name));
    }
    // One hidden ancestor is enough to hide a widget, so the whole chain up to the scene is asked.
    // Null counts as not shown, which lets a test pass in a failed lookup.
    bool shown(const Widget* widget) const
    {
        for (const engine::Node* node = widget; node != nullptr; node = node->getParent()) {
            if (!node->isVisible()) {
                return false;
            }
        }
        return widget != nullptr;
    }
    // A finger down and up at the centre of the widget, as a player taps it.
    void tapWidget(Widget* target)
    {
        ASSERT_NE(target, nullptr);
        letItTakeTaps(target);
        const engine::Size size = target->getContentSize();
        // The centre is half the content size in the widget's own coordinates, so it is turned
        // into world coordinates before the tap.
        tap(target->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f)));
    }
    // The player's data takes differences, so the present value is taken off first; these three
    // setters work from any starting state.
    void setLevel(int index, int level) { player->addChuju(index, level - player->getChuju(index)); }
    void setCoins(int coins) { player->addJinbi(coins - player->getJinbi()); }
    void setDiamonds(int diamonds) { player->addZuanshi(diamonds - player->getZuanshi()); }
    // Tells three cases apart for shengji_index: -1 for a key never written, 1 for a running
    // upgrade and 0 for a finished one.
    static int stored(const char* format, int index)
    {
        return GameTools::getIntForKey(engine::formatString(format, index).c_str(), -1);
    }
    // An upgrade of kind index bought at start for seconds, as the screen stores it.
    static void storeRunning(int index, int start, int seconds)
    {
        // Write these before open(), or call updateAllDaoJu() afterwards, since a screen already
        // open does not learn of them by itself.
        GameTools::setIntForKey(engine::formatString("shengji_index_%d", index).c_str(), 1);
        GameTools::setIntForKey(engine::formatString("shengji_kaishi_%d", index).c_str(), start);
        GameTools::setIntForKey(engine::formatString("shengji_time_%d", index).c_str(), seconds);
    }
    bool showsPicture(Widget* picture, const std::string& file) const
    {
        const auto* sprite = picture != nullptr ? dynamic_cast<engine::Sprite*>(picture->getVirtualRenderer()) : nullptr;
        return sprite != nullptr && sprite->getTexture() == engine::TextureCache::getInstance()->addImage(file);
    }
    // Counts the stars of the small part, so the card must be collapsed: once expanded, that part
    // is hidden and the count is 0.
    int starsShown(int index) const
    {
        int count = 0;
        for (int n = 1; n <= 5; ++n) {
            count += shown(dynamic_cast<Widget*>(
                         find(inKind(index, "Panel_xiaodj"), engine::formatString("Image_xiaodj0%d", n))))
                ? 1
                : 0;
        }
        return count;
    }
    // One tick of the screen's countdown after the clock moved on.
    void tick(int seconds = 1)
    {
        // However far the clock jumps, the frames cover one second. A wait of minutes therefore
        // costs one tick, and tick(0) runs the countdown with the clock standing still.
        now += seconds;
        advance(1.0f);
    }
    bool played(const std::string& name) const
    {
        // Looks through the effects recorded so far, whatever their order or number.
        const std::vector<std::string> files = sound.effectFiles();
        return std::find(files.begin(), files.end(), "sounds/" + name + ".wav") != files.end();
    }
    // The pixel at a point of the widget (its own coordinates) in the last frame drawn.
    std::array<uint8_t, 4> pixelAt(const Widget* target, const Vec2& at) const
    {
        // Reads the last drawn frame, so draw one after the state to be checked is reached. World
        // coordinates are cut to whole pixels.
        const Vec2 world = target->convertToWorldSpace(at);
        return pixelAtGL(static_cast<int>(world.x), static_cast<int>(world.y));
    }
    // Lets the completion's animation play out.
    void playOut() { advance(1.0f / 60.0f, 90); }

    // The player is shared data that outlives the screen; screen is set when one is opened and is
    // good only until that one is removed.
    UserData* player = nullptr;
    ShengJi* screen = nullptr;
};

TEST_F(ShengJiTest, LockedKindsOpenAtTheirLevels)
{
    struct Case {
        const char* kind;
        int unlock;
        const char* lock;
    };
    // The cash desk opens at 200, past the last level: it stays locked, still to come.
    const Case cases[] = {{"yinliao", 3, "第3关开启"}, {"dcl", 4, "第4关开启"}, {"yizi03", 5, "第5关开启"},
        {"csd", 7, "第7关开启"}, {"sch", UserData::kMaxLevel + 1, "敬请期待"}};
    for (const Case& c : cases) {
        // Each kind is tried one level below its opening level and at it, which pins the edge from
        // both sides.
        for (int highest : {c.unlock - 1, c.unlock}) {
            // The cash desk's opening level lies one past the last, so only the round at the last
            // level can be played, and it must still be locked.
            if (highest > UserData::kMaxLevel) {
                continue;
            }
            SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(highest));
            player->setGuankaTh(highest);
            ASSERT_NE(open(), nullptr);
            const int index = screen->kindIndex(c.kind);
            const bool open = highest >= c.unlock;
            EXPECT_EQ(shown(inKind(index, "Panel_xiaodj")), open);
            EXPECT_EQ(shown(inKind(index, "Label_suo")), !open);
            if (!open) {
                EXPECT_EQ(text(screen->kindPanel(index), "Label_suo"), c.lock);
            }
            // The kind csd has its picture under another name, so the tap needs that one.
            const std::string picture = std::string(c.kind) == "csd" ? "Image_tu_3" : "Image_tu";
            tapWidget(inKind(index, picture));
            EXPECT_EQ(shown(inKind(index, "Panel_dadj")), open) << "a locked card takes no tap";
            // The screen is removed and the pool drained so that the next round's open() builds
            // its cards for the new level.
            screen->removeFromParent();
            drainPool();
        }
    }
}

TEST_F(ShengJiTest, StagesPickPictureAndStarsAndTheTopLevelStopsTheButtons)
{
    struct Case {
        int level;
        const char* picture;
        int stars;
    };
    // Levels 0, 4 and 15 fall in the first, second and fifth stage, and the stars are one fewer
    // than the stage: 0, 1 and 4.
    const Case cases[] = {{0, "daojushengji/dcl01_b.png", 0}, {4, "daojushengji/dcl02_b.png", 1},
        {15, "daojushengji/dcl05_b.png", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        setLevel(kDcl, c.level);
        ASSERT_NE(open(), nullptr);
        EXPECT_TRUE(showsPicture(inKind(kDcl, "Image_tu"), c.picture));
        EXPECT_EQ(starsShown(kDcl), c.stars);
        EXPECT_TRUE(big(kDcl, "Button_djsj01")->isTouchEnabled());
        screen->removeFromParent();
        drainPool();
    }
    // A chair's card shows the whole chair of its stage, not the padded back the level draws.
    player->setGuankaTh(5);
    for (const Case& c : {Case{0, "daojushengji/yizi01_card.png", 0}, Case{4, "daojushengji/yizi02_card.png", 1}}) {
        SCOPED_TRACE(c.picture);
        ASSERT_NE(open(), nullptr);
        // The index can only be asked of an open screen, so one is opened for that, closed, and
        // opened again once the level is set.
        const int chair = screen->kindIndex("yizi04");
        screen->removeFromParent();
        drainPool();
        setLevel(chair, c.level);
        ASSERT_NE(open(), nullptr);
        EXPECT_TRUE(showsPicture(inKind(chair, "Image_tu"), c.picture));
        screen->removeFromParent();
        drainPool();
    }
    // At level 20 nothing is left to buy: the button changes its picture, takes no touch and hides
    // its price, and the detail button is shut as well.
    setLevel(kDcl, 20);
    ASSERT_NE(open(), nullptr);
    Widget* upgrade = big(kDcl, "Button_djsj01");
    EXPECT_TRUE(showsPicture(upgrade, "daojushengji/djym.png"));
    EXPECT_FALSE(upgrade->isTouchEnabled());
    EXPECT_FALSE(big(kDcl, "Button_407")->isTouchEnabled());
    EXPECT_FALSE(find(upgrade, "AtlasLabel_412")->isVisible());
}

TEST_F(ShengJiTest, ACardDimsUnboughtExpandsOnATapAndTheBoardCollapsesIt)
{
    setLevel(kDcl, 0);
    setLevel(kDianshi, 0);
    player->setZhuangshiZhuangtai(2, 0);
    ASSERT_NE(open(), nullptr);
    Widget* picture = inKind(kDcl, "Image_tu");
    // An unbought kind is dimmed to 80 while small and to 178 while expanded, so the opacity also
    // tells which part is open.
    EXPECT_EQ(picture->getOpacity(), 80);
    tapWidget(picture);
    EXPECT_FALSE(shown(inKind(kDcl, "Panel_xiaodj")));
    EXPECT_TRUE(shown(inKind(kDcl, "Panel_dadj")));
    EXPECT_EQ(picture->getOpacity(), 178);
    EXPECT_EQ(text(big(kDcl, "Button_djsj01"), "AtlasLabel_412"), "0") << "the first upgrade is free";

    // Tapping a second card has to close the first and give it back its small look.
    tapWidget(inKind(kDianshi, "Image_301"));
    EXPECT_FALSE(shown(inKind(kDcl, "Panel_dadj"))) << "one card open at a time";
    EXPECT_EQ(picture->getOpacity(), 80);
    // A fixed point that lies on no card, so the tap reaches the board itself; it has to be chosen
    // again if the layout moves.
    tap(Vec2(425.0f, 246.0f)); // the board between the rows
    EXPECT_FALSE(shown(inKind(kDianshi, "Panel_dadj")));
    EXPECT_TRUE(shown(inKind(kDianshi, "Panel_xiaodj")));
}

TEST_F(ShengJiTest, VipShortensTheUpgradeTime)
{
    EXPECT_EQ(ShengJi::vipShijian(1000, 20), 800);
    // 999 * 80 / 100 is 799.2 and is cut to 799. Taking a rounded-down fifth away would give 800,
    // so the order of the arithmetic matters. A cut above 100 percent stops at 0.
    EXPECT_EQ(ShengJi::vipShijian(999, 20), 799);
    EXPECT_EQ(ShengJi::vipShijian(1000, 0), 1000);
    EXPECT_EQ(ShengJi::vipShijian(1000, 150), 0) << "never below nothing";
    ASSERT_GE(player->vipList.size(), 3u);
    // The list counts from 0 and VIP levels from 1, so entry 2 belongs to VIP level 3. Its 20
    // percent cut is set here so that the result does not hang on the bundled table.
    player->vipList[2].viptq_4 = 20;
    player->setVipLevel(3);
    setLevel(kDcl, 1);
    ASSERT_NE(open(), nullptr);
    // The table's 120 seconds less a fifth leave 96.
    EXPECT_EQ(screen->data(kDcl)->shijian, 120 * 80 / 100);
}

TEST_F(ShengJiTest, BuyingChargesStoresAndCountsDown)
{
    setLevel(kDcl, 1);
    setCoins(5000);
    ASSERT_NE(open(), nullptr);
    // Price and time are copied before the purchase, and the coins and the stored keys are
    // compared with these copies.
    const int price = screen->data(kDcl)->jinbi;
    const int seconds = screen->data(kDcl)->shijian;
    ASSERT_GT(price, 0);
    // The buy button is in the expanded part, so the card is opened first.
    tapWidget(inKind(kDcl, "Image_tu"));
    tapWidget(big(kDcl, "Button_djsj01"));
    EXPECT_EQ(player->getJinbi(), 5000 - price);
    EXPECT_EQ(stored("shengji_index_%d", kDcl), 1);
    EXPECT_EQ(stored("shengji_kaishi_%d", kDcl), now);
    EXPECT_EQ(stored("shengji_time_%d", kDcl), seconds);
    EXPECT_TRUE(played("shengjianniu"));
    // The two buttons trade places: while an upgrade runs it can be finished for diamonds, not
    // bought again.
    EXPECT_FALSE(shown(big(kDcl, "Button_djsj01")));
    EXPECT_TRUE(shown(big(kDcl, "Button_djwc01")));
    setDiamonds(0);
    tapWidget(big(kDcl, "Button_djwc01")); // no diamonds: nothing but the offer
    EXPECT_EQ(player->getChuju(kDcl), 1);

    // All but 50 seconds of the upgrade pass in one tick, so the label must be worked out from the
    // stored start and not from the number of ticks.
    tick(seconds - 50);
    EXPECT_EQ(screen->getShengyuShijian(kDcl), 50);
    EXPECT_EQ(text(big(kDcl, "Image_djjd01"), "AtlasLabel_410"), "00:50");
    // The small part is hidden behind the expanded one, but its bar must move along so that it is
    // right when the card collapses.
    const auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(inKind(kDcl, "Panel_xiaodj"), "ProgressBar_djjd02"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(static_cast<int>(bar->getPercent()), ShengJi::progressPercent(seconds, 50));
    // 150 of 200 seconds are done, which is 75 percent.
    EXPECT_EQ(ShengJi::progressPercent(200, 50), 75);
    // The hours appear from 3600 seconds on; below that the text has minutes and seconds alone.
    EXPECT_STREQ(GameTools::getTimeString(3599, ":"), "59:59");
    EXPECT_STREQ(GameTools::getTimeString(3600, ":"), "1:00:00");
}

TEST_F(ShengJiTest, AReopenedScreenCountsFromTheStoredStartAndCompletesADueUpgrade)
{
    setLevel(kDcl, 2);
    const int bought = now;
    storeRunning(kDcl, bought, 100);
    // 80 of the 100 seconds went by with the screen closed, so 20 are left.
    now = bought + 80;
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(text(inKind(kDcl, "Panel_xiaodj"), "AtlasLabel_410"), "00:20");
    close();

    now = bought - 500; // a clock set back never waits longer than the upgrade takes
    ASSERT_NE(open(), nullptr);
    // The elapsed time would be -500, leaving 600 to wait; it counts as 0, so the full 100 remain.
    EXPECT_EQ(screen->getShengyuShijian(kDcl), 100);
    close();

    now = bought + 110;
    ASSERT_NE(open(), nullptr);
    // Opening the screen does not complete a due upgrade; its next tick does, even with the clock
    // standing still.
    EXPECT_EQ(player->getChuju(kDcl), 2);
    tick(0);
    EXPECT_EQ(player->getChuju(kDcl), 3);
    // The key is set back to 0, not removed, so the same level cannot complete a second time.
    EXPECT_EQ(stored("shengji_index_%d", kDcl), 0);
    EXPECT_TRUE(played("xx1"));
    EXPECT_NE(screen->getChildByTag(GameTools::kZheZhaoTag), nullptr) << "no touch while the animation plays";
    EXPECT_FALSE(widget("Panel_sjxx01")->isVisible());
    // Ninety frames of a sixtieth make a second and a half, enough for the animation to end, the
    // touch cover to go and the info panel to appear.
    playOut();
    EXPECT_EQ(screen->getChildByTag(GameTools::kZheZhaoTag), nullptr);
    Widget* info = widget("Panel_sjxx01");
    EXPECT_TRUE(shown(info));
    EXPECT_EQ(text(find(info, "Image_dj01"), "AtlasLabel_sjs2"), "3");
    // This row starts with the arrow sign, so it reads as the new percent alone, with no earlier
    // one before it.
    EXPECT_EQ(text(find(info, "Image_dj02"), "AtlasLabel_sjs2"), ";15:");
}

TEST_F(ShengJiTest, TwoDueUpgradesCompleteInKindOrderOneInfoPanelAtATime)
{
    setLevel(kDcl, 1);
    setLevel(kYinliao, 1);
    // Both started at the same moment and are equally overdue, so only the kind's index can decide
    // which goes first.
    storeRunning(kDcl, now - 500, 100);
    storeRunning(kYinliao, now - 500, 100);
    ASSERT_NE(open(), nullptr);
    tick();
    EXPECT_EQ(player->getChuju(kDcl), 2);
    EXPECT_EQ(player->getChuju(kYinliao), 1) << "waits while the info panel is open";
    // The hint stays set because one due upgrade is still waiting.
    EXPECT_EQ(player->getShengjiTishi(), 1);
    // Neither the end of the animation nor another tick releases the second upgrade; only closing
    // the info panel does, and the tick after that completes it.
    playOut();
    tick();
    EXPECT_EQ(player->getChuju(kYinliao), 1);
    tapWidget(dynamic_cast<Widget*>(find(widget("Panel_sjxx01"), "Button_xzwc01")));
    EXPECT_FALSE(widget("Panel_sjxx01")->isVisible());
    tick();
    EXPECT_EQ(player->getChuju(kYinliao), 2);
}

TEST_F(ShengJiTest, ShortOfCoinsOrDiamondsOpensTheOffersAndChangesNothing)
{
    setLevel(kDcl, 3);
    setCoins(0);
    setDiamonds(0);
    ASSERT_NE(open(), nullptr);
    tapWidget(inKind(kDcl, "Image_tu"));
    tapWidget(big(kDcl, "Button_djsj01"));
    EXPECT_NE(root->getChildByName(GameScene::kJinbiName), nullptr);
    // -1 shows that the key was never touched; a 0 would mean that something had been written.
    EXPECT_EQ(stored("shengji_index_%d", kDcl), -1) << "no key written";
    // The offer is taken away so that it does not lie over the card when the next button is
    // tapped.
    root->removeChildByName(GameScene::kJinbiName);

    storeRunning(kDcl, now, 1000);
    // The running upgrade was written past the open screen, which has to read the keys again
    // before its finish-now button shows.
    screen->updateAllDaoJu();
    tapWidget(big(kDcl, "Button_djwc01"));
    EXPECT_NE(root->getChildByName(GameScene::kLibaoName), nullptr);
    EXPECT_EQ(player->getChuju(kDcl), 3);
    root->removeChildByName(GameScene::kLibaoName);

    setDiamonds(100);
    // With enough diamonds the same button charges exactly the price shown, raises the level from
    // 3 to 4 and ends the upgrade.
    const int price = screen->data(kDcl)->zuanshi;
    tapWidget(big(kDcl, "Button_djwc01"));
    EXPECT_EQ(player->getZuanshi(), 100 - price);
    EXPECT_EQ(player->getChuju(kDcl), 4);
    EXPECT_EQ(stored("shengji_index_%d", kDcl), 0);
}

TEST_F(ShengJiTest, FinishNowWithNothingRunningIsNoFreeLevel)
{
    setLevel(kDcl, 3);
    setDiamonds(100);
    ASSERT_NE(open(), nullptr);
    // With nothing running this button is hidden and cannot be tapped, so its handler is called
    // directly. It must check for itself that an upgrade runs, and neither charge nor raise the
    // level.
    screen->shengjiCallBack(big(kDcl, "Button_djwc01"), Widget::TouchEventType::ENDED);
    EXPECT_EQ(player->getZuanshi(), 100);
    EXPECT_EQ(player->getChuju(kDcl), 3);
}

TEST_F(ShengJiTest, AHiddenScreenLightsTheMenuBadgeAndARunningGuideHearsOnce)
{
    loadToMenu();
    setLevel(kDcl, 1);
    storeRunning(kDcl, now - 200, 100);
    ASSERT_NE(open(), nullptr);
    // A hidden screen keeps ticking, but it leaves the due upgrade alone and only reports it
    // through the hint and the menu's badge.
    screen->setVisible(false);
    tick();
    EXPECT_EQ(player->getChuju(kDcl), 1);
    EXPECT_EQ(player->getShengjiTishi(), 1);
    Widget* badge = dynamic_cast<Widget*>(find(root->getGameMenu()->getWidgetByName("Button_menu_1"), "Image_110"));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());

    int steps = 0;
    GuideManage* guide = GuideManage::getInstance();
    // The step builder counts how often the guide is moved on. It holds a reference to a local
    // variable and is handed to a shared instance.
    guide->setBuilder(10003, [&steps] {
        ++steps;
        return true;
    });
    guide->runGuide(10003, 1);
    // Set back to nought because starting the guide may already have called the builder; only the
    // calls made by the ticks are to count.
    steps = 0;
    screen->setVisible(true);
    tick();
    tick();
    EXPECT_EQ(steps, 1) << "the guide hears of the due upgrade once";
    EXPECT_EQ(player->getChuju(kDcl), 1) << "the guide finishes it its own way";
    // Replaced before the test ends, as the shared guide would otherwise keep a function referring
    // to a variable that no longer exists.
    guide->setBuilder(10003, {});
    guide->resetGuide();
}

TEST_F(ShengJiTest, BackResumesTheLevelBeneathAndTheScreenIsForgotten)
{
    loadToMenu();
    GameLayer* level = root->getGameLayer();
    ASSERT_NE(level, nullptr);
    // The menu is hidden and the level shown and running, so that showShengJi() finds a level to
    // pause and the back button one to resume.
    root->hideGameMenu(); // a level being played
    level->setVisible(true);
    level->setIsPause(false);
    root->showShengJi();
    screen = root->getShengJi();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(level->getIsPause());
    tapWidget(widget("Button_fanhui"));
    EXPECT_FALSE(level->getIsPause());
    // The level resumes at once on the tap, but the screen itself is gone only after a further
    // frame.
    advance(0.0f);
    EXPECT_EQ(root->getShengJi(), nullptr);
    EXPECT_TRUE(children<ShengJi>().empty());
}

TEST_F(ShengJiTest, TheTipLineRunsFromTheLastTipAround)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(text(screen, "Label_wenzi"), ShengJi::word("shengjiwenzi_8"));
    // The line starts at tip 8 and changes every five seconds. The order runs from 2 to 8 and then
    // over 1 to 2, so the step past the last tip is covered too.
    for (int tip : {2, 3, 4, 5, 6, 7, 8, 1, 2}) {
        SCOPED_TRACE(tip);
        advance(1.0f, 5);
        EXPECT_EQ(screen->getWenziIndex(), tip);
        EXPECT_EQ(text(screen, "Label_wenzi"), ShengJi::word(engine::formatString("shengjiwenzi_%d", tip)));
    }
}

// A price the card shows is what the upgrade costs: a coin and its number, the free badge
// for a free level (never a coin and "0"), nothing for a level the tables lack, which is
// not sold. The same on the finish-now button and in the detail's price line.
TEST_F(ShengJiTest, AFreeUpgradeShowsTheFreeBadgeNotACoinAndNought)
{
    loadToMenu();
    // The two kinds stand for the two outcomes: a first level costing 0, and a later one with a
    // price above 0.
    setLevel(kYinliao, 0);
    setLevel(kDcl, 3);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(screen->data(kYinliao)->jinbi, 0) << "the first level of a furnishing is free";
    ASSERT_GT(screen->data(kDcl)->jinbi, 0);
    // The badge is sought as a direct child only, so one on another button cannot be taken for it.
    // A missing holder or badge gives null, which shown() reads as hidden.
    const auto freeBadge = [this](Widget* holder) {
        return dynamic_cast<Widget*>(holder != nullptr ? holder->getChildByName(ShengJi::kFreeBadgeName) : nullptr);
    };
    struct Case {
        int kind;
        bool free;
    };
    for (const Case& c : {Case{kYinliao, true}, Case{kDcl, false}}) {
        SCOPED_TRACE(c.kind);
        tapWidget(inKind(c.kind, "Image_tu"));
        advance(1.0f / 60.0f);
        Widget* upgrade = big(c.kind, "Button_djsj01");
        ASSERT_TRUE(shown(upgrade));
        // Coin and number stand or fall together, and the badge is their opposite: exactly one of
        // the two forms may be visible.
        EXPECT_EQ(shown(big(c.kind, "Image_411")), !c.free) << "the coin";
        EXPECT_EQ(shown(big(c.kind, "AtlasLabel_412")), !c.free) << "the price";
        EXPECT_EQ(shown(freeBadge(upgrade)), c.free) << "the free badge";
        if (!c.free) {
            EXPECT_EQ(text(upgrade, "AtlasLabel_412"), std::to_string(screen->data(c.kind)->jinbi));
        }
        drawScene(engine::formatString("shengji_price_%d.png", c.kind));
    }

    // The free level's detail: its price line is the badge too.
    tapWidget(inKind(kYinliao, "Image_tu"));
    advance(1.0f / 60.0f);
    tapWidget(big(kYinliao, "Button_407"));
    advance(1.0f / 60.0f);
    Widget* line = widget("AtlasLabel_sjxh01");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(shown(line));
    EXPECT_FALSE(shown(widget("Image_jbtp01")));
    // In the detail panel the badge hangs beside the price label, under the same parent, and not
    // below a button.
    EXPECT_TRUE(shown(freeBadge(dynamic_cast<Widget*>(line->getParent()))));
    drawScene("shengji_price_detail.png");
    tapWidget(widget("Button_guanbi_0"));
    advance(1.0f / 60.0f);
    // The card may or may not still be expanded after the detail closes, so it is tapped open only
    // when the buy button is out of sight.
    if (!shown(big(kYinliao, "Button_djsj01"))) {
        tapWidget(inKind(kYinliao, "Image_tu"));
        advance(1.0f / 60.0f);
    }

    // Bought: its finish-now is free as well (the first level's table asks no diamonds).
    ASSERT_EQ(screen->data(kYinliao)->zuanshi, 0);
    tapWidget(big(kYinliao, "Button_djsj01"));
    advance(1.0f / 60.0f);
    Widget* finish = big(kYinliao, "Button_djwc01");
    ASSERT_TRUE(shown(finish));
    // A running upgrade that asks 0 diamonds hides both the diamond and the number and shows the
    // badge on the finish-now button.
    EXPECT_FALSE(shown(dynamic_cast<Widget*>(finish->getChildByName("Image_zs01"))));
    EXPECT_FALSE(shown(dynamic_cast<Widget*>(finish->getChildByName("AtlasLabel_412"))));
    EXPECT_TRUE(shown(freeBadge(finish)));
}

// The bundle's cooker table without the row of level 5.
class BrokenTableShengJiTest : public ShengJiTest {
protected:
    void beforeScene() override
    {
        ShengJiTest::beforeScene();
        std::ifstream file(ENGINE_BUNDLE_RESOURCES "/xml/dcl.xml", std::ios::binary);
        std::stringstream rows;
        // The table is filtered line by line, which needs each record on a line of its own. The
        // quotes are part of the search, so id 15 is not dropped along with id 5.
        for (std::string line; std::getline(file, line);) {
            if (line.find("id=\"5\"") == std::string::npos) {
                rows << line << "\n";
            }
        }
        scratch.write("xml/dcl.xml", rows.str());
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // The first search path holding a file wins, so the scratch table hides the bundled one
        // while other files are still found in the bundle.
        paths.insert(paths.begin(), scratch.path() + "/");
        files->setSearchPaths(paths);
    }

    // A member rather than a local, so that the directory lasts as long as the fixture while the
    // search path points into it.
    testfiles::TempDir scratch;
};

// A level the table lacks has no price: the card shows none (not a coin and "0") and
// does not sell the upgrade.
TEST_F(BrokenTableShengJiTest, ALevelTheTableLacksShowsNoPriceAndIsNotSold)
{
    loadToMenu();
    // The card shows the price of the next level, so a player at level 4 needs the missing row 5.
    setLevel(kDcl, 4);
    setCoins(1000);
    ASSERT_NE(open(), nullptr);
    // A value of its own for a missing price keeps it apart from 0, which would show the free
    // badge and give the level away.
    EXPECT_EQ(screen->data(kDcl)->jinbi, SXml::kNoPrice);
    tapWidget(inKind(kDcl, "Image_tu"));
    advance(1.0f / 60.0f);
    Widget* upgrade = big(kDcl, "Button_djsj01");
    ASSERT_TRUE(shown(upgrade));
    EXPECT_FALSE(shown(big(kDcl, "Image_411")));
    EXPECT_FALSE(shown(big(kDcl, "AtlasLabel_412")));
    EXPECT_FALSE(shown(dynamic_cast<Widget*>(upgrade->getChildByName(ShengJi::kFreeBadgeName))));
    // The button is still visible and takes the tap. With 1000 coins at hand, lack of money is not
    // what stops the sale.
    tapWidget(upgrade);
    advance(1.0f / 60.0f);
    EXPECT_EQ(player->getJinbi(), 1000);
    EXPECT_EQ(stored("shengji_index_%d", kDcl), -1) << "no upgrade started";
    EXPECT_EQ(player->getChuju(kDcl), 4);
    drawScene("shengji_price_missing.png");
}

TEST_F(ShengJiTest, TheBoardLooksLikeTheGame)
{
    loadToMenu();
    setLevel(kDcl, 4);
    setLevel(kDianshi, 2);
    // Twenty of sixty seconds are over, so the picture also shows a card in mid-countdown.
    storeRunning(kYinliao, now - 20, 60);
    ASSERT_NE(open(), nullptr);
    tapWidget(inKind(kDcl, "Image_tu"));
    advance(1.0f / 60.0f);
    drawScene("shengji_board.png");
    // The cash desk, still to come, shows its own picture, not the level's bare bar.
    const int desk = screen->kindIndex("sch");
    const auto* deskPicture = dynamic_cast<engine::Sprite*>(inKind(desk, "Image_tu")->getVirtualRenderer());
    ASSERT_NE(deskPicture, nullptr);
    // The picture is checked by its texture, which the cache shares between uses of the same file.
    EXPECT_EQ(deskPicture->getTexture(), engine::TextureCache::getInstance()->addImage("daojushengji/sch_card_b.png"));
    EXPECT_EQ(text(screen->kindPanel(desk), "Label_suo"), "敬请期待");
    // These pixels come from the frame drawn above. The channels are red, green, blue and alpha,
    // and the margin of 40 asks for a clear green while leaving room for small differences in
    // shading.
    const std::array<uint8_t, 4> button = pixelAt(big(kDcl, "Button_djsj01"), Vec2(90.0f, 18.0f));
    EXPECT_GT(button[1], button[2] + 40) << "a green upgrade button";
    const std::array<uint8_t, 4> card = pixelAt(inKind(kDianshi, "Image_301"), Vec2(55.0f, 40.0f));
    EXPECT_GT(card[0], 200) << "a warm card";
    EXPECT_GT(card[0], card[2]);
}

} // namespace
