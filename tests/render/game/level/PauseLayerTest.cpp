// The pause menu on its real layout under the root layer: panels, the pause buttons, the
// level map and level start, the restock and revive offers. Touches go through the
// event dispatcher and time moves frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventTouch.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"
#include "engine/text/LabelProtocol.h"
#include "engine/text/LetterDefinition.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Widget.h"
#include "game/base/VersionStrings.h"
#include "game/core/DengDaiLayer.h"
#include "game/level/GameLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/level/GameOverLayer.h"
#include "game/base/GameRandom.h"
#include "game/screens/shop/GuangGaoLayer.h"
#include "game/screens/social/EmailLayer.h"
#include "game/data/LevelManage.h"
#include "game/level/PauseLayer.h"
#include "game/core/PromptBubble.h"
#include "tests/support/RefusingStore.h"
#include "hostkit/KeyValueDefaults.h"
#include "game/core/PlayerBatch.h"
#include "game/core/ShopTools.h"
#include "game/core/GameTools.h"
#include "game/screens/shop/ShopScene.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/core/Sound.h"
#include "game/screens/shop/TiLiLayer.h"
#include "game/player/UserData.h"
#include "tests/render/game/level/ResultFigures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;

constexpr float kFrame = 1.0f / 60.0f;

void collectTexts(const engine::Node* under, std::string& out)
{
    if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(under)) {
        out += label->getString();
    }
    for (const engine::Node* child : under->getChildren()) {
        collectTexts(child, out);
    }
}

class PauseLayerTest : public roottest::RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        runLoadingSteps();
        pause = root->getPauseLayer();
        level = root->getGameLayer();
        ASSERT_NE(pause, nullptr);
        ASSERT_NE(level, nullptr);
        player = UserData::getInstance();
        // The promotion that loading opens, and the wait for the server's replies,
        // would take every touch.
        for (GuangGaoLayer* promotion : children<GuangGaoLayer>()) {
            promotion->removeFromParent();
        }
        for (DengDaiLayer* wait : children<DengDaiLayer>()) {
            wait->removeFromParent();
        }
    }

    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }

    // The first widget of that name that a player can see, depth first.
    Widget* shown(const std::string& name) const { return shownUnder(root, name); }
    static Widget* shownUnder(engine::Node* under, const std::string& name)
    {
        if (!under->isVisible()) {
            return nullptr;
        }
        if (under->getName() == name) {
            return dynamic_cast<Widget*>(under);
        }
        for (engine::Node* child : under->getChildren()) {
            if (Widget* found = shownUnder(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    // A tap at the centre of the visible widget of that name.
    void tap(const std::string& name)
    {
        Widget* widget = shown(name);
        ASSERT_NE(widget, nullptr) << name << " is not on screen";
        tapWidget(widget);
    }
    void tapWidget(Widget* widget)
    {
        letItTakeTaps(widget);
        const engine::Size size = widget->getContentSize();
        const engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        // One touch object for both phases: the dispatcher follows a claimed touch by it.
        auto* touch = new engine::Touch();
        touch->setTouchPoint(0, centre.x, director->getWinSize().height - centre.y);
        for (const auto phase : {engine::EventTouch::Phase::BEGAN, engine::EventTouch::Phase::ENDED}) {
            engine::EventTouch event;
            event.setPhase(phase);
            event.setTouches({touch});
            director->getEventDispatcher()->dispatchEvent(&event);
        }
        touch->release();
    }
    std::string label(const std::string& name) const
    {
        const auto* text = dynamic_cast<const engine::LabelProtocol*>(pause->getWidgetByName(name));
        return text != nullptr ? text->getString() : "<no label>";
    }
    std::vector<int> shownPanels() const
    {
        std::vector<int> panels;
        for (int n = 1; n <= PauseLayer::kPanels; ++n) {
            const Widget* panel = pause->getWidgetByName("Panel_view_" + std::to_string(n));
            if (panel != nullptr && panel->isVisible()) {
                panels.push_back(n);
            }
        }
        return panels;
    }
    // The texts of the newest prompt; "" when none shows. Lets prompts pass their one
    // second of quiet first.
    std::string lastPrompt() const
    {
        std::string texts;
        const engine::Node* newest = nullptr;
        for (const engine::Node* child : root->getChildren()) {
            if (child->getTag() == PromptBubble::kTag) {
                newest = child;
            }
        }
        if (newest != nullptr) {
            collectTexts(newest, texts);
        }
        return texts;
    }
    void setDiamonds(int n) { player->addZuanshi(n - player->getZuanshi()); }
    void setStamina(int n) { player->addTili(n - player->getTili()); }
    // A level running on the play layer, as after a level start.
    void runLevel(int id)
    {
        player->setDangqianGuanka(id);
        level->resetLevel();
        level->setLevelData(LevelManage::getInstance()->getLevelData(id));
        level->setVisible(true);
        level->setIsPause(false);
    }

    PauseLayer* pause = nullptr;
    GameLayer* level = nullptr;
    UserData* player = nullptr;
};

TEST_F(PauseLayerTest, SetLayerShowsExactlyOnePanelAndPopsItIn)
{
    for (const int n : {1, 2, 3, 4, 13, 14, 15, 18, 19}) {
        pause->setLayer(n);
        EXPECT_EQ(shownPanels(), std::vector<int>{n});
        EXPECT_EQ(pause->getCurLayer(), n);
        EXPECT_TRUE(pause->getRootWidget()->isTouchEnabled());
    }
    pause->setLayer(7);
    EXPECT_TRUE(shownPanels().empty()) << "a number without a panel shows none";

    pause->setLayer(1);
    const Widget* panel = pause->getWidgetByName("Panel_view_1");
    advance(0.0f);
    EXPECT_FLOAT_EQ(panel->getScale(), 0.1f);
    play(0.35f);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);

    pause->setLayer(14);
    pause->setLayer(15);
    const engine::Node* holder = pause->getWidgetByName("Image_15_nvpu")->getParent();
    int figures = 0;
    for (const engine::Node* child : holder->getChildren()) {
        figures += child->getName() == "armature_shibai" ? 1 : 0;
    }
    EXPECT_EQ(figures, 1) << "each switch replaces the revive figure";
}

TEST_F(PauseLayerTest, TheRestockPanelSlidesInToItsPlaceWithItsBuyButtonLocked)
{
    Widget* panel = pause->getWidgetByName("Panel_view_19");
    const Widget* buy = pause->getWidgetByName("Button_19_quding");
    const engine::Vec2 home = panel->getPosition();
    runLevel(3);
    root->showBuchong(5);
    advance(0.0f);
    EXPECT_FLOAT_EQ(panel->getPositionX(), home.x + 325.0f);
    EXPECT_STREQ(buy->touchGateRefusal(), "a paid button takes no tap in its first 0.6 s on screen");
    play(0.7f);
    EXPECT_STREQ(buy->touchGateRefusal(), "a paid button takes no tap while it comes in") << "the slide goes on";
    root->showBuchong(5); // again while it slides: it still ends at its place
    play(1.1f);
    EXPECT_EQ(panel->getPosition(), home);
    EXPECT_EQ(buy->touchGateRefusal(), nullptr);
    EXPECT_TRUE(buy->isTouchEnabled());
    EXPECT_TRUE(pause->getWidgetByName("Button_19_guanbi")->isTouchEnabled());
}

TEST_F(PauseLayerTest, ThePauseMenuResumesOrLeavesTheLevel)
{
    runLevel(3);
    level->setIsPause(true);
    root->showPauseLayer(1);
    play(0.4f);
    // The cream board between the buttons, over the level dimmed by the menu's backdrop.
    drawScene("pause_menu.png");
    EXPECT_TRUE(testsupport::rgbNear(pixelAtGL(425, 285), 255, 246, 222, 40)) << "board";
    const auto dimmed = pixelAtGL(60, 60);
    pause->setVisible(false);
    drawScene("pause_menu_hidden.png");
    const auto plain = pixelAtGL(60, 60);
    EXPECT_LT(dimmed[0] + dimmed[1] + dimmed[2] + 60, plain[0] + plain[1] + plain[2]);
    pause->setVisible(true);
    tap("Button_jixuyouxi");
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(level->getIsPause());

    level->setIsPause(true);
    root->showPauseLayer(1);
    play(0.4f);
    tap("Button_tuichu");
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(level->isVisible());
    EXPECT_TRUE(level->getIsPause()) << "the main menu leaves the level paused";
    EXPECT_TRUE(root->getGameMenu()->isVisible());
}

TEST_F(PauseLayerTest, EachMusicBoxUpdatesItsOwnPictures)
{
    initMusicSwitch();
    ASSERT_TRUE(isMusicOn());
    root->showPauseLayer(1);
    play(0.4f);
    tap("CheckBox_yinyue");
    EXPECT_FALSE(isMusicOn());
    EXPECT_FALSE(pause->getWidgetByName("Image_yinyue_kai")->isVisible());
    EXPECT_TRUE(pause->getWidgetByName("Image_yinyue_guan")->isVisible());
    EXPECT_TRUE(pause->getWidgetByName("Image_shezhi_kai")->isVisible()) << "the settings pair waits";
    pause->setLayer(2);
    EXPECT_FALSE(pause->getWidgetByName("Image_shezhi_kai")->isVisible());
    EXPECT_TRUE(
        dynamic_cast<engine::ui::CheckBox*>(pause->getWidgetByName("CheckBox_shezhi_yinyue"))->getSelectedState());
    musicOn();
}

TEST_F(PauseLayerTest, TheLevelStartShowsGoalStarsAndSweeps)
{
    struct Case {
        int stars;
        int stamina;
        bool sweeps;
        std::string runs;
    };
    const Case cases[] = {{2, 30, false, "6"}, {3, 9, true, "1"}, {3, 37, true, "6"}, {0, 4, false, "0"}};
    const LevelData& record = LevelManage::getInstance()->getLevelData(5);
    for (const Case& c : cases) {
        player->setGuankaXing(5, c.stars);
        setStamina(c.stamina);
        root->showGuankaInfo(5);
        play(0.4f);
        const std::string at = "stars " + std::to_string(c.stars) + ", stamina " + std::to_string(c.stamina);
        EXPECT_EQ(shown("Button_14_sd1") != nullptr, c.sweeps) << at;
        EXPECT_EQ(shown("Button_14_sd2") != nullptr, c.sweeps) << at;
        // The start button follows the sweeps in their row, or stands alone in the middle.
        ASSERT_NE(shown("Button_14_quding"), nullptr) << at;
        EXPECT_FLOAT_EQ(shown("Button_14_quding")->getPositionX(), c.sweeps ? 510.0f : 425.0f) << at;
        EXPECT_EQ(label("AtlasLabel_saodao_cishu"), c.runs) << at;
        EXPECT_EQ(shown("Image_xx03") != nullptr, c.stars == 3) << at;
        EXPECT_EQ(dynamic_cast<engine::LabelProtocol*>(shown("AtlasLabel_17_tili"))->getString(),
            std::to_string(c.stamina) + ":30")
            << at;
    }
    const Widget* goal = shown("Image_gamb0" + std::to_string(record.goalKind));
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(dynamic_cast<const engine::LabelProtocol*>(goal->getChildByName("Label_14_jinbi"))->getString(),
        std::to_string(record.goalTarget));
    EXPECT_EQ(dynamic_cast<engine::LabelProtocol*>(shown("AtlasLabel_14_guanshu"))->getString(), "5");
}

TEST_F(PauseLayerTest, TheStartButtonPaysStaminaOnceOrOpensTheStaminaPopUp)
{
    setStamina(4);
    root->showGuankaInfo(1);
    play(0.4f);
    tap("Button_14_quding");
    EXPECT_NE(only<TiLiLayer>(), nullptr);
    EXPECT_EQ(player->getTili(), 4);
    EXPECT_TRUE(pause->isVisible());
    only<TiLiLayer>()->removeFromParent();

    setStamina(30);
    now = 1700000000;
    tap("Button_14_quding");
    EXPECT_EQ(player->getTili(), 25);
    EXPECT_EQ(player->getIntForKey("tilibuzu", 0), 1700000000);
    EXPECT_FALSE(pause->isVisible());
    EXPECT_TRUE(level->isVisible());
    EXPECT_FALSE(level->getIsPause());
    EXPECT_EQ(level->levelData.guanka_id, 1);
}

// A level whose stamina the store drops (at either of its two writes) does not start: it
// would be free, as the next start gives the stamina back. The player is told, the level
// start stays, and memory and store hold the stamina as before; stored whole, it starts.
TEST_F(PauseLayerTest, ALevelWhoseStaminaTheStoreDropsDoesNotStart)
{
    const hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
    const std::string notice = GameTools::word(PlayerBatch::kNoticeWord);
    ASSERT_EQ(notice, "存档文件不能写入，本次进度不保存");
    for (const int nth : {1, 2}) {
        SCOPED_TRACE("write " + std::to_string(nth) + " refused");
        setStamina(30);
        root->showGuankaInfo(1);
        play(0.4f);
        {
            testsupport::RefusingStore refusing(nth);
            ASSERT_TRUE(refusing.ready());
            tap("Button_14_quding");
        }
        EXPECT_EQ(lastPrompt(), notice);
        EXPECT_EQ(player->getTili(), 30);
        EXPECT_EQ(store->integerForKey("tili", -1), 30);
        EXPECT_TRUE(pause->isVisible());
        EXPECT_TRUE(level->getIsPause()) << "the level does not run";
        play(4.5f);
    }
    tap("Button_14_quding");
    EXPECT_EQ(store->integerForKey("tili", -1), 25);
    EXPECT_FALSE(level->getIsPause());
}

// The stamina pop-up is smaller than the level start beneath it, whose close button and
// texts would stick out around it: the level start is hidden while it is open and shown
// again however it goes.
// The bundle's level table with level 1's dishes replaced by one no table has and level
// 3's row left out.
class BrokenLevelTest : public PauseLayerTest {
protected:
    void beforeScene() override
    {
        std::ifstream file(ENGINE_BUNDLE_RESOURCES "/xml/guanka.xml", std::ios::binary);
        std::stringstream rows;
        for (std::string line; std::getline(file, line);) {
            if (line.find("guanka_id=\"3\"") != std::string::npos) {
                continue;
            }
            if (line.find("guanka_id=\"1\"") != std::string::npos) {
                line = std::regex_replace(line, std::regex("huoguoleixing=\"[^\"]*\""), "huoguoleixing=\"900\"");
            }
            // Level 4's goal cell empty, level 5's top star threshold in words, level 6
            // without any goal.
            if (line.find("guanka_id=\"4\"") != std::string::npos) {
                line = std::regex_replace(line, std::regex("tiaojian_jinbi=\"[^\"]*\""), "tiaojian_jinbi=\"\"");
            }
            if (line.find("guanka_id=\"5\"") != std::string::npos) {
                line = std::regex_replace(line, std::regex("pingjia3=\"[^\"]*\""), "pingjia3=\"lots\"");
            }
            if (line.find("guanka_id=\"6\"") != std::string::npos) {
                line = std::regex_replace(line, std::regex("tiaojian_jinbi=\"[^\"]*\""), "tiaojian_jinbi=\"0\"");
            }
            rows << line << "\n";
        }
        scratch.write("xml/guanka.xml", rows.str());
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), scratch.path() + "/");
        files->setSearchPaths(paths);
    }

    testfiles::TempDir scratch;
};

// A level no pot can serve, or one the table lacks, does not start: the player is told,
// the stamina stays and the play layer waits.
TEST_F(BrokenLevelTest, ALevelThatCannotBeCookedOrIsMissingIsRefusedAtItsStart)
{
    player->setGuankaTh(4);
    setStamina(30);
    for (const int id : {1, 3}) {
        SCOPED_TRACE(id);
        player->setDangqianGuanka(id);
        root->showGuankaInfo(id);
        play(0.4f);
        tap("Button_14_quding");
        EXPECT_EQ(lastPrompt(), "本关无法开始");
        EXPECT_EQ(player->getTili(), 30);
        EXPECT_TRUE(level->getIsPause());
        EXPECT_TRUE(pause->isVisible());
        play(0.5f);
        drawScene("level-start-refused-" + std::to_string(id) + ".png");
        play(2.5f);
    }
    player->setDangqianGuanka(2);
    root->showGuankaInfo(2);
    play(0.4f);
    tap("Button_14_quding");
    EXPECT_EQ(player->getTili(), 25) << "a sound level starts";
    EXPECT_FALSE(level->getIsPause());
    EXPECT_EQ(level->levelData.guanka_id, 2);
}

// A level whose goal or star thresholds the table cannot give would be won with three
// stars by any play: it is refused at its start as a level no pot can serve is, and the
// log names the cell.
TEST_F(BrokenLevelTest, ALevelWhoseGoalOrStarThresholdsCannotBeReadIsRefusedAtItsStart)
{
    struct Case {
        int id;
        std::string logged;
    };
    const Case cases[] = {
        {4,
            "guanka.xml, row 4, column tiaojian_jinbi: \"\" is no goal (a whole number from 0 to 10000000); "
            "level 4 cannot start"},
        {5,
            "guanka.xml, row 5, column pingjia3: \"lots\" is no star threshold (a whole number from 1 to "
            "10000000); level 5 cannot start"},
        {6, "level 6 has no goal; it cannot start"},
    };
    testsupport::LogCapture log;
    LevelManage::getInstance()->init();
    player->setGuankaTh(7);
    setStamina(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_FALSE(LevelManage::getInstance()->getLevelData(c.id).rulesRead);
        player->setDangqianGuanka(c.id);
        root->showGuankaInfo(c.id);
        play(0.4f);
        tap("Button_14_quding");
        EXPECT_EQ(lastPrompt(), "本关无法开始");
        EXPECT_TRUE(log.contains("PauseLayer: level " + std::to_string(c.id)
            + " does not start: the table cannot give its goal or star thresholds"));
        EXPECT_EQ(player->getTili(), 30);
        EXPECT_TRUE(level->getIsPause());
        EXPECT_TRUE(pause->isVisible());
        play(2.5f);
    }
    EXPECT_TRUE(LevelManage::getInstance()->getLevelData(2).rulesRead);
    player->setDangqianGuanka(2);
    root->showGuankaInfo(2);
    play(0.4f);
    tap("Button_14_quding");
    EXPECT_EQ(player->getTili(), 25) << "a sound level starts";
    EXPECT_FALSE(level->getIsPause());
    EXPECT_EQ(level->levelData.guanka_id, 2);
}

TEST_F(PauseLayerTest, TheStaminaPopUpHidesTheLevelStartUntilItGoesWhicheverWay)
{
    const auto levelStartShown = [this] {
        return shown("Button_14_quding") != nullptr && shown("Button_14_guanbi") != nullptr;
    };
    const auto tapIn = [this](engine::Node* under, const std::string& name) {
        Widget* widget = under != nullptr ? shownUnder(under, name) : nullptr;
        ASSERT_NE(widget, nullptr) << name << " is not on screen";
        tapWidget(widget);
    };
    struct WayOut {
        std::string name;
        std::function<void(TiLiLayer*)> leave;
    };
    const WayOut ways[] = {
        {"its close button", [&](TiLiLayer* popUp) { tapIn(popUp, "Button_guanbi"); }},
        {"continue after buying and drinking the large potion",
            [&](TiLiLayer* popUp) {
                setDiamonds(popUp->getLargePrice());
                player->addDaoju(TiLiLayer::kLargeItem, -player->getDaoju(TiLiLayer::kLargeItem));
                GameTools::setIntForKey(ShopTools::allowanceKey(TiLiLayer::kLargeItem).c_str(), 1);
                Widget* large = shownUnder(popUp, "Image_tljm02");
                tapIn(large, "Button_tlgm01");
                ASSERT_EQ(player->getZuanshi(), 0) << "bought";
                tapIn(large, "Button_tlsyd");
                ASSERT_EQ(player->getTili(), 4 + TiLiLayer::kLargeStamina);
                play(0.1f); // the next frame lights the continue button
                tapIn(popUp, "Button_tljx01");
            }},
        {"the free stamina's mail box, then its close button",
            [&](TiLiLayer* popUp) {
                tapIn(shownUnder(popUp, "Image_tljm01"), "Button_mfhd01");
                play(0.5f);
                ASSERT_NE(only<EmailLayer>(), nullptr);
                EXPECT_FALSE(levelStartShown()) << "still hidden under the mail box";
                tapIn(only<EmailLayer>(), "Button_guanbi");
                play(0.5f);
                EXPECT_EQ(only<EmailLayer>(), nullptr);
                EXPECT_FALSE(levelStartShown()) << "still hidden back on the pop-up";
                tapIn(popUp, "Button_guanbi");
            }},
        {"taken away by another screen", [](TiLiLayer* popUp) { popUp->removeFromParent(); }},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        setStamina(4);
        root->showGuankaInfo(1);
        play(0.4f);
        ASSERT_TRUE(levelStartShown());
        tap("Button_14_quding");
        TiLiLayer* popUp = only<TiLiLayer>();
        ASSERT_NE(popUp, nullptr);
        play(0.4f);
        EXPECT_FALSE(levelStartShown()) << "no second close button beside the pop-up's";
        EXPECT_TRUE(pause->isVisible()) << "the level start is still the screen beneath";
        if (way.name == ways[0].name) {
            drawScene("stamina-pop-up-alone.png");
        }
        way.leave(popUp);
        play(0.1f);
        EXPECT_EQ(only<TiLiLayer>(), nullptr);
        EXPECT_TRUE(levelStartShown());
        EXPECT_EQ(pause->getCurLayer(), 14);
    }
}

TEST_F(PauseLayerTest, TheLevelStartUnderTheStaminaPopUpIsShownAgainWhenTheRootLayerGoes)
{
    setStamina(4);
    root->showGuankaInfo(1);
    play(0.4f);
    tap("Button_14_quding");
    ASSERT_NE(only<TiLiLayer>(), nullptr);
    Widget* layout = pause->getRootWidget();
    ASSERT_FALSE(layout->isVisible());
    engine::RefHold held(layout);
    root->removeFromParent(); // the pause layer and the pop-up go with it
    root = nullptr;
    EXPECT_TRUE(layout->isVisible());
}

TEST_F(PauseLayerTest, ShortFoodMaterialsOpenTheMissingPanelInRowsOfFive)
{
    // A level with more than five side materials, all at the threshold.
    int id = 1;
    for (; id <= 100; ++id) {
        std::vector<caipuData> dishes;
        std::vector<int> shiCai;
        GameLayer::buildLevelCaipu(LevelManage::getInstance()->getLevelData(id), dishes, shiCai);
        if (std::count_if(shiCai.begin(), shiCai.end(), [](int m) { return m > 2; }) > 5) {
            break;
        }
    }
    const LevelData& record = LevelManage::getInstance()->getLevelData(id);
    root->showGuankaInfo(id);
    level->resetLevel();
    level->setLevelData(record);
    std::vector<int> sides;
    for (const int id : levelShiCai) {
        if (id > 2) {
            sides.push_back(id);
            player->addShicai(id, record.fuhuojinbi - player->getCailiaoList()[static_cast<size_t>(id)].num);
        }
    }
    ASSERT_GT(sides.size(), 5u) << "the level needs more than one row";
    player->addShicai(1, -player->getCailiaoList()[1].num); // a soup base never counts
    play(0.4f);
    tap("Button_14_quding");
    EXPECT_EQ(pause->getCurLayer(), 4);
    EXPECT_EQ(player->getTili(), 30) << "nothing is paid yet";
    Widget* grid = pause->getWidgetByName("Image_13");
    const Widget* firstCell = dynamic_cast<Widget*>(grid->getChildByTag(1));
    const Widget* sixth = dynamic_cast<Widget*>(grid->getChildByTag(6));
    ASSERT_NE(firstCell, nullptr);
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(grid->getChildByTag(static_cast<int>(sides.size()) + 1), nullptr);
    EXPECT_FLOAT_EQ(sixth->getPositionX(), firstCell->getPositionX());
    EXPECT_LT(sixth->getPositionY(), firstCell->getPositionY());
    EXPECT_EQ(dynamic_cast<const engine::LabelProtocol*>(firstCell->getChildByName("AtlasLabel_scsz01"))->getString(),
        std::to_string(record.fuhuojinbi));

    play(0.4f);
    tap("Button_4_kaishi");
    EXPECT_EQ(player->getTili(), 25);
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(level->getIsPause());
}

TEST_F(PauseLayerTest, TheMissingPaperFitsItsCardsAndCentresThem)
{
    Widget* grid = pause->getWidgetByName("Image_13");
    ASSERT_NE(grid, nullptr);
    const engine::Vec2 centre = grid->getPosition();
    struct Case {
        std::vector<int> ids;
        size_t rows;
    };
    const Case cases[] = {{{5}, 1}, {{3, 4, 5}, 1}, {{3, 4, 5, 6, 7, 8, 9}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        pause->setLayer(4);
        pause->setQueShiCai(c.ids);
        const engine::Size box = grid->getContentSize();
        EXPECT_EQ(grid->getPosition(), centre) << "the paper stays where the layout put it";
        float left = box.width;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = box.height;
        for (size_t k = 1; k <= c.ids.size(); ++k) {
            const auto* cell = dynamic_cast<Widget*>(grid->getChildByTag(static_cast<int>(k)));
            ASSERT_NE(cell, nullptr);
            ASSERT_TRUE(cell->isVisible());
            left = std::min(left, cell->getPositionX());
            right = std::max(right, cell->getPositionX());
            top = std::max(top, cell->getPositionY());
            bottom = std::min(bottom, cell->getPositionY());
        }
        EXPECT_NEAR((left + right) / 2.0f, box.width / 2.0f, 0.5f) << "the cards sit centred across";
        EXPECT_NEAR((top + bottom) / 2.0f, box.height / 2.0f, 0.5f) << "and centred down";
        // The paper is no wider than its cards need (or its least width), nor taller.
        const float pitch = c.ids.size() > 1 ? dynamic_cast<Widget*>(grid->getChildByTag(2))->getPositionX()
                - dynamic_cast<Widget*>(grid->getChildByTag(1))->getPositionX()
                                             : 90.0f;
        EXPECT_LE(box.width, std::max(PauseLayer::kMissingMinWidth, (right - left) + pitch + 2.0f * PauseLayer::kMissingMargin) + 0.5f);
        EXPECT_LT(box.height, 130.0f * static_cast<float>(c.rows));
        if (c.ids.size() == 1) {
            pause->setVisible(true);
            play(0.4f);
            drawScene("missing_one_material.png");
        }
    }
}

// The panel's heading says what the counts show: running out while any is left, used up
// when none of them is.
TEST_F(PauseLayerTest, TheMissingPanelSaysUsedUpWhenNoneIsLeft)
{
    struct Case {
        std::vector<int> counts; // of materials 3, 4, 5
        const char* heading;
    };
    const Case cases[] = {
        {{0, 0, 0}, "这些食材用完了："},
        {{0, 2, 0}, "这些食材快用完了："},
        {{1, 1, 1}, "这些食材快用完了："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        for (size_t k = 0; k < c.counts.size(); ++k) {
            const int id = static_cast<int>(k) + 3;
            player->addShicai(id, c.counts[k] - player->getCailiaoList()[static_cast<size_t>(id)].num);
        }
        pause->setLayer(4);
        pause->setQueShiCai({3, 4, 5});
        const auto* heading = dynamic_cast<const engine::LabelProtocol*>(pause->getWidgetByName("Label_4_tishi"));
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->getString(), c.heading);
        pause->setVisible(true);
        play(0.4f);
        drawScene("missing_materials_" + std::to_string(c.counts[0] + c.counts[1] + c.counts[2]) + ".png");
    }
}

TEST_F(PauseLayerTest, TheChapterPageOpensItsPlayableLevels)
{
    player->setGuankaTh(3);
    player->setGuankaXing(1, 3);
    player->setGuankaXing(2, 1);
    root->showGuanKaLayer(0);
    ASSERT_FALSE(pause->getGuanKaList().empty());
    EXPECT_EQ(pause->getGuanKaList().front().guanka_id, 1) << "chapter 0 starts at level 1";
    EXPECT_EQ(player->getDangqianGuanka(), 1);
    const Widget* third = pause->getWidgetByName("Panel_18_3");
    const Widget* fourth = pause->getWidgetByName("Panel_18_4");
    EXPECT_TRUE(third->getChildByName("Image_18_tubiao_1")->isVisible()) << "the highest unlocked level";
    EXPECT_TRUE(third->getChildByName("Image_18_xing_4")->isVisible());
    EXPECT_FALSE(third->getChildByName("Image_18_xing_7")->isVisible());
    EXPECT_TRUE(fourth->getChildByName("Image_18_tubiao_2")->isVisible()) << "beyond it: locked";
    EXPECT_FALSE(dynamic_cast<const Widget*>(fourth->getChildByName("Image_18_tubiao_1"))->isTouchEnabled());

    play(0.4f);
    Widget* second = dynamic_cast<Widget*>(pause->getWidgetByName("Panel_18_2")->getChildByName("Image_18_tubiao_1"));
    ASSERT_NE(second, nullptr);
    tapWidget(second);
    EXPECT_EQ(player->getTili(), 30) << "the icon pays nothing";
    play(0.3f);
    EXPECT_EQ(pause->getCurLayer(), 14);
    EXPECT_EQ(player->getDangqianGuanka(), 2);
    EXPECT_EQ(level->levelData.guanka_id, 2);
    EXPECT_TRUE(level->isVisible());
    play(0.4f);
    tap("Button_14_quding");
    EXPECT_EQ(player->getTili(), 25) << "one level start, one payment";
    EXPECT_EQ(level->levelData.guanka_id, 2);
}

TEST_F(PauseLayerTest, AFullChapterFillsEveryCell)
{
    std::vector<LevelData> chapter;
    LevelManage::getInstance()->getZhangjieGuanka(1, chapter);
    ASSERT_EQ(chapter.size(), 10u);
    player->setGuankaTh(chapter[2].guanka_id);
    root->showGuanKaLayer(1);
    EXPECT_EQ(pause->getCurLayer(), 18);
    EXPECT_EQ(player->getDangqianGuanka(), 10);
    EXPECT_TRUE(pause->getWidgetByName("Panel_18_10")->isVisible());
    EXPECT_EQ(label("AtlasLabel_18_tili"), "30:30");
    const Widget* last = pause->getWidgetByName("Panel_18_10");
    EXPECT_EQ(dynamic_cast<const engine::LabelProtocol*>(last->getChildByName("AtlasLabel_18_guan"))->getString(),
        "1<10");
}

TEST_F(PauseLayerTest, TheMultiRunSweepOffersVipFirst)
{
    player->setGuankaXing(5, 3);
    root->showGuankaInfo(5);
    play(0.4f);
    tap("Button_14_sd2");
    EXPECT_EQ(shownPanels(), (std::vector<int>{11, 14}));
    EXPECT_EQ(pause->getCurLayer(), 14);
    play(0.1f);
    tap("Button_11_quxiao");
    EXPECT_EQ(shownPanels(), std::vector<int>{14});
    tap("Button_14_sd2");
    tap("Button_11_queding");
    EXPECT_FALSE(pause->isVisible());
    EXPECT_NE(root->getShopScene()->getParent(), nullptr);
}

TEST_F(PauseLayerTest, TheRestockSellsTenUnitsForTenDiamonds)
{
    runLevel(3);
    const int id = levelShiCai.back();
    const int before = player->getCailiaoList()[static_cast<size_t>(id)].num;
    setDiamonds(9);
    root->showBuchong(id);
    play(1.1f);
    EXPECT_EQ(label("AtlasLabel_shicai_num"), "10");
    tap("Button_19_quding");
    EXPECT_NE(only<ShouChongLiBaoLayer>(), nullptr) << "the shortfall pop-up";
    EXPECT_EQ(player->getZuanshi(), 9);
    EXPECT_EQ(player->getCailiaoList()[static_cast<size_t>(id)].num, before);
    EXPECT_TRUE(pause->isVisible());
    root->removeLibao();

    setDiamonds(10);
    tap("Button_19_quding");
    EXPECT_EQ(player->getZuanshi(), 0);
    EXPECT_EQ(player->getCailiaoList()[static_cast<size_t>(id)].num, before + 10);
    EXPECT_EQ(dynamic_cast<engine::LabelProtocol*>(level->getWidgetByName("AtlasLabel_220_" + std::to_string(id)))
                  ->getString(),
        std::to_string(before + 10));
    EXPECT_FALSE(pause->isVisible());
    EXPECT_FALSE(level->getIsPause());
    engine::Node* holder = level->getWidgetByName("Image_shicaizd_0" + std::to_string(id))->getParent();
    EXPECT_NE(holder->getChildByTag(123), nullptr);
    play(5.0f);
    EXPECT_EQ(holder->getChildByTag(123), nullptr) << "the effect removes itself";
}

TEST_F(PauseLayerTest, TheReviveCostsThirtyEightDiamonds)
{
    runLevel(3);
    level->setIsPause(true);
    level->spawnInterval = 9.0f;
    setDiamonds(37);
    root->showFuhuo(120, 4, 3, 3, 1);
    play(0.4f);
    // The price, not the player's 37 diamonds.
    EXPECT_EQ(label("AtlasLabel_15_zuanshi"), "38");
    tap("Button_15_jixu");
    EXPECT_EQ(player->getZuanshi(), 37);
    EXPECT_TRUE(level->getIsPause());
    EXPECT_NE(only<ShouChongLiBaoLayer>(), nullptr);
    root->removeLibao();

    setDiamonds(38);
    player->setShibaiTishi(true);
    tap("Button_15_jixu");
    EXPECT_EQ(player->getZuanshi(), 0);
    EXPECT_FALSE(level->getIsPause());
    EXPECT_FLOAT_EQ(level->timeLimit, 20.0f);
    EXPECT_FLOAT_EQ(level->spawnInterval, 0.0f);
    EXPECT_FALSE(player->getShibaiTishi());
    EXPECT_FALSE(pause->isVisible());
}

TEST_F(PauseLayerTest, DecliningTheReviveDropsTheSignAndOpensTheLoseScreen)
{
    runLevel(3);
    level->setIsPause(true);
    root->showFuhuo(120, 4, 3, 3, 1);
    play(0.4f);
    const Widget* sign = level->getWidgetByName("Image_dayang");
    const engine::Vec2 home = sign->getPosition();
    tap("Button_15_guanbi");
    EXPECT_FALSE(pause->isVisible());
    EXPECT_TRUE(sign->isVisible());
    advance(0.0f);
    EXPECT_FLOAT_EQ(sign->getPositionY(), home.y + 200.0f);
    EXPECT_TRUE(level->getWidgetByName("Panel_huoguo")->isTouchEnabled());
    EXPECT_TRUE(children<GameOverLayer>().empty());
    play(0.9f);
    EXPECT_EQ(sign->getPosition(), home);
    const GameOverLayer* result = only<GameOverLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(resulttest::figures(result), "won 0 stars 0 served 120 happy 400 unhappy 300 level 3 stamina -");
    EXPECT_FALSE(level->getWidgetByName("Panel_huoguo")->isTouchEnabled());
}

TEST_F(PauseLayerTest, ALostLevelWhoseChestWasEarnedDoesNotAskForThreeStars)
{
    for (const int stars : {2, 3}) {
        SCOPED_TRACE(stars);
        player->setGuankaXing(3, stars);
        runLevel(3);
        level->setIsPause(true);
        root->showFuhuo(120, 4, 3, 3, 1);
        play(0.4f);
        tap("Button_15_guanbi");
        play(1.0f);
        GameOverLayer* result = only<GameOverLayer>();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getWidgetByName("Label_sanxingkq")->isVisible(), stars < 3);
        result->removeFromParent();
    }
}

} // namespace

// --- The sweep ------------------------------------------------------------------------

namespace {

// Draws that walk 0, 1, 2, ... so every reward of a sweep is known.
int counterValue = 0;
int countingRandom()
{
    return counterValue++;
}

int shicaiStock(UserData* player, int id)
{
    for (const cailiaoData& item : player->getCailiaoList()) {
        if (item.id == id) {
            return item.num;
        }
    }
    return 0;
}

} // namespace

class SweepTest : public PauseLayerTest {
protected:
    void SetUp() override
    {
        PauseLayerTest::SetUp();
        counterValue = 0;
        setGameRandom(countingRandom);
        player->setGuankaXing(5, 3);
    }
    void TearDown() override
    {
        setGameRandom(nullptr);
        PauseLayerTest::TearDown();
    }
    Widget* row(int n) const
    {
        engine::Node* view = pause->getWidgetByName("ScrollView_sd01");
        return view != nullptr ? dynamic_cast<Widget*>(view->getChildByTag(n)) : nullptr;
    }
    engine::Node* coinsLabel(int n) const
    {
        return row(n)->getChildByName("Image_sdsc01")->getChildByName("AtlasLabel_sl01");
    }
    engine::Node* amountLabel(int n) const
    {
        return row(n)->getChildByName("Image_sdsc01")->getChildByName("Image_sdsc03")->getChildByName("AtlasLabel_sl01");
    }
    static std::string shownText(engine::Node* node)
    {
        const auto* label = dynamic_cast<const engine::LabelProtocol*>(node);
        return label != nullptr ? label->getString() : "<no label>";
    }
    std::string coins(int n) const { return shownText(coinsLabel(n)); }
    // The letters of a text atlas's text that its char map has no cell for.
    static std::string undrawable(engine::Node* node)
    {
        auto* atlas = dynamic_cast<engine::ui::TextAtlas*>(node);
        auto* label = atlas != nullptr ? dynamic_cast<engine::Label*>(atlas->getVirtualRenderer()) : nullptr;
        if (label == nullptr || label->getFontAtlas() == nullptr) {
            return "<no char map>";
        }
        std::string missing;
        for (const char letter : atlas->getString()) {
            engine::LetterDefinition cell;
            if (!label->getFontAtlas()->getLetterDefinition(static_cast<char16_t>(letter), cell)) {
                missing += letter;
            }
        }
        return missing;
    }
};

TEST_F(SweepTest, TheMultiRunSweepTakesWhatTheStaminaAffords)
{
    player->setVipLevel(1);
    struct Case {
        int stamina;
        int runs;
    };
    for (const Case c : {Case{12, 2}, Case{31, 6}, Case{4, 0}}) {
        pause->setVisible(false);
        root->showGuankaInfo(5);
        play(0.4f);
        setStamina(c.stamina);
        tap("Button_14_sd2");
        const std::string at = "stamina " + std::to_string(c.stamina);
        EXPECT_EQ(player->getTili(), c.stamina - 5 * c.runs) << at;
        if (c.runs == 0) {
            EXPECT_NE(only<TiLiLayer>(), nullptr) << at;
            continue;
        }
        EXPECT_EQ(pause->getCurLayer(), 13) << at;
        for (int n = 1; n <= 6; ++n) {
            EXPECT_EQ(row(n) != nullptr, n <= c.runs) << at << " row " << n;
        }
    }
}

TEST_F(SweepTest, RowsPopInAndCountTheRewardsStoredWithTheStamina)
{
    const LevelData& record = LevelManage::getInstance()->getLevelData(5);
    setStamina(30);
    const int coinsBefore = player->getJinbi();
    const int propsBefore = player->getDaoju(7);
    // Draws 0, 1, 2 for run 1 and 3, 4, 5 for run 2.
    const int span = record.pingjia2 - record.pingjia1 + 1;
    const int coins1 = record.pingjia1 + 0 % span;
    const int coins2 = record.pingjia1 + 3 % span;
    const std::array<int, 2> kinds = {3 + 2 % 10, 3 + 5 % 10};
    const std::array<int, 2> amounts = {2 + 1 % 4, 2 + 4 % 4};
    std::array<int, 2> stockBefore = {shicaiStock(player, kinds[0]), shicaiStock(player, kinds[1])};
    if (kinds[0] == kinds[1]) {
        stockBefore[1] = stockBefore[0] + amounts[0];
    }
    pause->setVisible(true);
    pause->beginSaodang(record, 2);
    EXPECT_EQ(player->getTili(), 20);
    EXPECT_EQ(pause->getSaodangJiangli()[0].jinbi, coins1);
    EXPECT_EQ(pause->getSaodangShicai()[1], kinds[1]);
    // Every run's rewards are the player's with the stamina; the rows only show them.
    EXPECT_EQ(player->getJinbi(), coinsBefore + coins1 + coins2);
    EXPECT_EQ(player->getDaoju(7), propsBefore + 2);
    EXPECT_EQ(shicaiStock(player, kinds[1]), stockBefore[1] + amounts[1]);
    ASSERT_NE(row(1), nullptr);
    EXPECT_FALSE(row(1)->isVisible());
    EXPECT_EQ(text(row(1), "Label_sds01"), "第1次扫荡");

    // The panel's pop-in, then the row's own 0.3 s, then 1.0 s of counting.
    advance(0.0f);
    play(0.3f);
    EXPECT_EQ(pause->getSaodangIndex(), 1);
    advance(kFrame);
    EXPECT_TRUE(row(1)->isVisible());
    EXPECT_FALSE(row(2)->isVisible());
    play(0.3f);
    play(0.95f);
    play(0.1f);
    // "x" and the count: the prize atlas draws ':' as its "x", and every letter shown.
    EXPECT_EQ(coins(1), ":" + std::to_string(coins1));
    EXPECT_EQ(shownText(amountLabel(1)), ":" + std::to_string(amounts[0]));
    EXPECT_EQ(undrawable(coinsLabel(1)), "");
    EXPECT_EQ(undrawable(amountLabel(1)), "");
    play(1.5f);
    EXPECT_EQ(player->getJinbi(), coinsBefore + coins1 + coins2);
    EXPECT_EQ(player->getDaoju(7), propsBefore + 2);
    EXPECT_EQ(shicaiStock(player, kinds[1]), stockBefore[1] + amounts[1]);
    EXPECT_EQ(pause->getSaodangIndex(), -1);
    play(0.1f);
    EXPECT_FALSE(pause->getIsSaodangRun());
    drawScene("sweep_result.png");
}

TEST_F(SweepTest, TheBoardFitsTheRowsItShowsAtOnce)
{
    const LevelData& record = LevelManage::getInstance()->getLevelData(5);
    Widget* board = pause->getWidgetByName("Image_13_board");
    auto* view = dynamic_cast<engine::ui::ScrollView*>(pause->getWidgetByName("ScrollView_sd01"));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(view, nullptr);
    const float fullBoard = board->getContentSize().height;
    const float fullView = view->getContentSize().height;
    pause->setVisible(true);
    // Rows are 82 points apart; three show at once, more scroll.
    for (const int runs : {1, 2, 6, 1}) {
        setStamina(30);
        pause->beginSaodang(record, runs);
        const std::string at = std::to_string(runs) + " runs";
        const float shown = 82.0f * static_cast<float>(std::min(runs, 3));
        EXPECT_FLOAT_EQ(view->getContentSize().height, shown) << at;
        EXPECT_FLOAT_EQ(board->getContentSize().height, fullBoard - (fullView - shown)) << at;
        EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, 82.0f * static_cast<float>(runs)) << at;
        for (int n = 1; n <= runs; ++n) {
            const engine::Rect box = row(n)->getBoundingBox();
            EXPECT_GE(box.getMinY(), 82.0f * static_cast<float>(runs - n)) << at << " row " << n;
            EXPECT_LE(box.getMaxY(), 82.0f * static_cast<float>(runs - n + 1)) << at << " row " << n;
        }
    }
}

TEST_F(SweepTest, ClosingWhileCountingShowsTheRestOnePerFrame)
{
    const LevelData& record = LevelManage::getInstance()->getLevelData(5);
    setStamina(30);
    const int coinsBefore = player->getJinbi();
    pause->setVisible(true);
    pause->beginSaodang(record, 6);
    advance(0.0f);
    play(0.3f + 0.3f + 0.2f); // into row 1's count
    ASSERT_TRUE(pause->getIsSaodangRun());
    tap("Button_13_guanbi");
    EXPECT_TRUE(pause->isVisible()) << "the close only hurries the sweep along";
    for (int n = 1; n <= 6; ++n) {
        advance(kFrame);
        EXPECT_EQ(pause->getSaodangIndex(), n < 6 ? n + 1 : -1) << "frame " << n;
    }
    int total = 0;
    for (const PauseLayer::SaodangReward& reward : pause->getSaodangJiangli()) {
        total += reward.jinbi;
    }
    EXPECT_EQ(player->getJinbi(), coinsBefore + total);
    // From row 4 on the list has followed the rows down.
    auto* view = dynamic_cast<engine::ui::ScrollView*>(pause->getWidgetByName("ScrollView_sd01"));
    ASSERT_NE(view, nullptr);
    EXPECT_GT(view->getInnerContainer()->getPositionY(), view->getContentSize().height - view->getInnerContainerSize().height);
    advance(kFrame);
    tap("Button_13_guanbi");
    EXPECT_FALSE(pause->isVisible());
}

TEST(SettingsRules, NicknameBytesAndBannedWords)
{
    const std::vector<std::string> banned = {"GM", "官方"};
    EXPECT_EQ(PauseLayer::nicknameRefusal("abcdefghijklmno", banned), "nichengxianzhi");
    EXPECT_EQ(PauseLayer::nicknameRefusal("abcdefghijklmn", banned), "");
    EXPECT_EQ(PauseLayer::nicknameRefusal("the官方one", banned), "feifazifu");
    EXPECT_EQ(PauseLayer::nicknameRefusal("abc\x7f", banned), "feifazifu");
    EXPECT_EQ(PauseLayer::nicknameRefusal("abc\xc3", banned), "feifazifu");
    EXPECT_EQ(PauseLayer::nicknameRefusal("abcGMd", {}), "");
}

TEST(SweepRules, RangesAndDraws)
{
    EXPECT_EQ(PauseLayer::saodangRange("2,5"), std::make_pair(2, 5));
    EXPECT_EQ(PauseLayer::saodangRange("7"), std::make_pair(7, 0));
    EXPECT_EQ(PauseLayer::saodangRange(""), std::make_pair(0, 0));
    EXPECT_EQ(PauseLayer::drawBetween(50, 50), 50);
    EXPECT_EQ(PauseLayer::drawBetween(9, 3), 9);
}

// --- The settings page --------------------------------------------------------------

class SettingsTest : public PauseLayerTest {
protected:
    void SetUp() override
    {
        PauseLayerTest::SetUp();
        player->setUserID(7);
        player->setName("chefchef");
        player->setTouXiang(2);
        root->showPauseLayer(2);
        play(0.4f);
        nickname = dynamic_cast<engine::ui::TextField*>(pause->getWidgetByName("TextField_wzmz01"));
        code = dynamic_cast<engine::ui::TextField*>(pause->getWidgetByName("TextField_dhm04"));
        ASSERT_NE(nickname, nullptr);
        ASSERT_NE(code, nullptr);
        isEmailFlag = false;
        net.clear();
    }
    engine::ui::CheckBox* avatarBox(int tag) const
    {
        return dynamic_cast<engine::ui::CheckBox*>(pause->getWidgetByName("ScrollView_454")->getChildByTag(tag));
    }
    void quiet()
    {
        play(3.0f);
    }

    engine::ui::TextField* nickname = nullptr;
    engine::ui::TextField* code = nullptr;
};

TEST_F(SettingsTest, TheGridOffersTwelveAvatarsAndATapPicksOne)
{
    EXPECT_EQ(label("Label_szyxh01"), "游戏号：7");
    EXPECT_EQ(shown("Image_scroll_454"), nullptr);
    std::vector<std::pair<float, float>> places;
    for (int tag = 1; tag <= 12; ++tag) {
        engine::ui::CheckBox* box = avatarBox(tag);
        ASSERT_NE(box, nullptr) << tag;
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->getSelectedState(), tag == 2) << tag;
        places.emplace_back(box->getPositionX(), box->getPositionY());
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::unique(places.begin(), places.end()), places.end()) << "two avatars share a place";
    // Opening the page again rebuilds the grid, never doubles it.
    root->showPauseLayer(2);
    play(0.4f);
    EXPECT_EQ(pause->getWidgetByName("ScrollView_454")->getChildren().size(), 15u);

    tap("Button_szxtan01");
    ASSERT_NE(shown("Image_scroll_454"), nullptr);
    drawScene("settings_avatars.png");
    tapWidget(avatarBox(5));
    EXPECT_EQ(player->getTouXiang(), 5);
    EXPECT_EQ(shown("Image_scroll_454"), nullptr);
    EXPECT_TRUE(avatarBox(5)->getSelectedState());
    EXPECT_FALSE(avatarBox(2)->getSelectedState());
    EXPECT_TRUE(avatarBox(5)->getChildByName("Image_sztxxz01")->isVisible());
    EXPECT_FALSE(avatarBox(2)->getChildByName("Image_sztxxz01")->isVisible());
    drawScene("settings_panel.png");
}

TEST_F(SettingsTest, TheAboutPanelNamesTheGameItsVersionAndItsSources)
{
    tap("Button_shezhi_guanyu");
    play(0.4f);
    EXPECT_EQ(pause->getCurLayer(), 3);
    EXPECT_EQ(label("Label_guanyu_mingcheng"), "食客小馆");
    EXPECT_EQ(label("Label_1_4_0_1_2"), "版本号：" + getVersionName());
    EXPECT_NE(label("Label_guanyu_zhizuo").find("Noto Color Emoji"), std::string::npos);
    drawScene("settings_about.png");
    tap("Button_guanyu_guanbi");
    EXPECT_FALSE(pause->isVisible());
}

TEST_F(SettingsTest, NicknamesAreMeasuredInBytesAndScreened)
{
    struct Case {
        std::string name;
        const char* refusal; // the words.xml row of the prompt; null when stored
    };
    const Case cases[] = {
        {"abcd", nullptr},
        {"abcdefghijklmn", nullptr},
        {"厨师长", nullptr}, // 9 bytes
        {"abc", "nichengxianzhi"},
        {"厨师长厨师", "nichengxianzhi"}, // five 3-byte characters
        {"xx ADMIN", "feifazifu"}, // case and spaces are no disguise
        {"是管理员", "feifazifu"},
        {std::string("ab\x01" "cd"), "feifazifu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quiet();
        const std::string before = player->getName();
        nickname->setText(c.name);
        pause->textFieldEvent(nickname, engine::ui::TextField::EventType::DETACH_WITH_IME);
        if (c.refusal == nullptr) {
            EXPECT_EQ(player->getName(), c.name);
            continue;
        }
        EXPECT_EQ(player->getName(), before) << c.name;
        EXPECT_EQ(nickname->getStringValue(), before) << c.name;
        EXPECT_EQ(lastPrompt(), c.refusal == std::string("feifazifu") ? "昵称含有不允许的字" : "昵称最多六个字")
            << c.name;
    }
    // Other events of the field leave the name alone.
    const std::string kept = player->getName();
    nickname->setText("zzzzzz");
    pause->textFieldEvent(nickname, engine::ui::TextField::EventType::INSERT_TEXT);
    EXPECT_EQ(player->getName(), kept);
}

TEST_F(SettingsTest, EnterClosesTheKeyboardAndStoresTheName)
{
    nickname->setText("");
    nickname->attachWithIME();
    engine::IMEDispatcher::sharedDispatcher()->dispatchInsertText("newchef\n", 8);
    play(0.1f);
    EXPECT_EQ(player->getName(), "newchef");
    EXPECT_EQ(UserData::getInstance()->getName(), "newchef");
}

TEST_F(SettingsTest, OfflineARedeemCodeIsKeptAndThePlayerToldItNeedsTheServer)
{
    player->setIsLianwang(false);
    code->setText("abc123");
    tap("Button_dhm03");
    EXPECT_EQ(net.count(), 0u);
    EXPECT_EQ(lastPrompt(), "这一步需要连接服务器，请联网后重新进入游戏");
    EXPECT_EQ(code->getStringValue(), "abc123");
}

TEST_F(SettingsTest, ARedeemCodeIsSentEncodedAndItsReplyShown)
{
    tap("Button_dhm03");
    EXPECT_EQ(net.count(), 0u);
    EXPECT_EQ(lastPrompt(), "请输入兑换码");

    code->setText("a&b=c");
    tap("Button_dhm03");
    ASSERT_EQ(net.count(), 1u);
    EXPECT_EQ(net.path(0), "user/duihuanma.lua");
    EXPECT_EQ(net.body(0), "userID=7&duihuama=a%26b%3Dc");

    // A refusal shows its message and keeps the code; a reply without status changes nothing.
    quiet();
    net.answer(0, R"({"result":[{"status":0,"message":"used already"}]})");
    EXPECT_EQ(lastPrompt(), "used already");
    EXPECT_EQ(code->getStringValue(), "a&b=c");
    EXPECT_FALSE(isEmailFlag);
    tap("Button_dhm03");
    quiet();
    net.answer(1, R"({"result":[{"message":"odd"}]})");
    EXPECT_EQ(lastPrompt(), "网络错误，请重试") << "an unreadable reply is told as a network error";
    EXPECT_EQ(code->getStringValue(), "a&b=c");

    // Success, arriving after the panel closed.
    tap("Button_dhm03");
    ASSERT_EQ(net.count(), 3u);
    for (DengDaiLayer* wait : children<DengDaiLayer>()) {
        wait->removeFromParent(); // the wait overlay would take the close
    }
    tap("Button_shezhi_guanbi");
    EXPECT_FALSE(pause->isVisible());
    quiet();
    net.answer(2, R"({"result":[{"status":1,"message":"sent by mail"}]})");
    EXPECT_EQ(lastPrompt(), "sent by mail");
    EXPECT_EQ(code->getStringValue(), "");
    EXPECT_TRUE(isEmailFlag);
}
