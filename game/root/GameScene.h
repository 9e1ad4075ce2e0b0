#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"
#include "game/core/ChildScreen.h"
#include "game/base/Liveness.h"
#include "game/core/RootLayer.h"
#include "game/net/NetState.h"
#include "hostkit/KeyValueDefaults.h"

namespace engine {
class Node;
class Scene;
class __String;
} // namespace engine

class BeginLayer;
class CangKuLayer;
class ChaoZhiTaoCan;
class ChouZuanShi;
class DengDaiLayer;
class EmailLayer;
class EverydayPay;
class GameLayer;
class GameMenu;
class GameOverLayer;
class GongGaoLayer;
class GuangGaoLayer;
class HaoYouLayer;
class HuodongLayer;
class JingBibuzu;
class MeiRiDengLu;
class PauseLayer;
class PromptBubble;
class QianDaoLayer;
class ShangDian;
class ShengJi;
class ShenmiLayer;
class ShiPuLayer;
class ShopScene;
class ShouChongLiBaoLayer;
class TiLiLayer;
class YinDaoLayer;
class ZhuangYuanLayer;
class ZhuFuShu;

// The one layer under the running scene, kept for the whole run. It builds the start
// screen, readies the run-long screens over nine loading steps, switches between the main
// menu and a level, opens every other screen at its fixed z order, shows the waiting
// overlay and the prompt bubble (at most one a second), and runs the stamina timer and
// the game clock.
//
// The play layer, the pause menu and the shop are due from their loading steps (1, 2 and
// 8) but built later, so the main menu shows sooner: one a frame once the menu has shown,
// or at once when anything asks for one that is due. Each takes the drawing order it
// would have had when built at its step.
//
// Screens it only remembers (the recipe book, the upgrade screen, the garden, the
// mystery market, the start screen, the waiting overlay) count as gone once they have
// left the root layer (ChildScreen), so no pointer to a closed screen is ever used.
class GameScene : public engine::Layer, public RootLayer {
public:
    static constexpr int kActivityFlags = 6;
    // How long the start screen tells that the save was damaged or cannot be written.
    static constexpr float kResetNoticeSeconds = 10.0f;

    static GameScene* create();
    // What the player is told of the settings store found at start: a line for the
    // damage, a line for why nothing will be saved; empty when all is well.
    static std::string saveNoticeText(const hostkit::KeyValueDefaults::Notice& notice);
    // The one instance, or null before init and after its end.
    static GameScene* getInstance();

    GameScene();
    ~GameScene() override;

    bool init() override;
    engine::Node* node() override { return this; }

    // Accessors.
    virtual YinDaoLayer* getYinDaoLayer() const { return yinDaoLayer; }
    virtual void setYinDaoLayer(YinDaoLayer* layer) { yinDaoLayer = layer; }
    // The play layer, the pause menu and the shop: built here when due and not built yet;
    // null before their loading step.
    PauseLayer* getPauseLayer();
    GameLayer* getGameLayer();
    ShopScene* getShopScene();
    GameMenu* getGameMenu() const { return gameMenu; }
    // The remembered screens, each while it is open (a child of this layer).
    BeginLayer* getBeginLayer();
    DengDaiLayer* getDengDai();
    ShiPuLayer* getShiPuLayer();
    ShengJi* getShengJi();
    ZhuangYuanLayer* getZhuangYuan();
    ShenmiLayer* getShenmi();
    // The start screen, the garden and the mystery market forget themselves when they
    // close.
    void clearBeginLayer() override;
    void clearZhuangYuan() override;
    void clearShenmi() override;
    bool getActivityFlag(int index) const override;
    int getStaminaSeconds() const override { return staminaSeconds; }
    int getStaminaRunning() const override { return staminaRunning; }
    const engine::Vec2& getDialoguePosition() const override { return dialoguePosition; }

    // One step (1 to 9) of the loading the start screen drives; others do nothing.
    void loadStep(int step) override;

    // Level control.
    void pauseGameLayer(bool pause) override;
    void resumeGameLayer() { pauseGameLayer(false); }
    void startGuanka() override;
    void resetGameLayer() override;
    void continueGame() override;
    void setGuideNpcId(int dish) override;
    void setGuideNpcArg(int guest) override;
    bool getGameLayerState() const override;
    bool isGameLayerVisible() const override;
    void refreshZhuangxiu() override;
    void refreshZuanshi() override;
    void refreshDaoju() override;
    bool isPauseLayerShown() const override;
    void showDaojuShop(engine::Node* level, int row) override;
    void refreshMenu() override;

    // Pause menu panels.
    void showPauseLayer(int panel) override;
    void showGuankaInfo(int index) override;
    void showGuanKaLayer(int page) override;
    void showFuhuo(int coins, int satisfied, int unsatisfied, int levelId, int goalKind) override;
    void showBuchong(int shicai) override;

    // Main menu and start screen.
    void showGameMenu() override;
    void hideGameMenu() override;
    void backToBegin() override;
    void startMapGuide() override;
    engine::Node* screen(Screen which) override;
    void refreshQitian() override;

    // Dialogue layer.
    void showYinDao(bool hint, const char* text, int page, const engine::Vec2& offset) override;
    void showYinDao(bool hint, const char* plain, const char* marked, const char* after, int page,
        const engine::Vec2& offset) override;
    void showYinDao(bool hint, const char* plain, const char* marked, const engine::Vec2& offset) override;
    void showYinDao(bool hint, const char* movement, const char* plain, const char* marked, const char* after) override;
    void hideYinDao() override;

    // Results.
    void showGameOverWin(int oldStars, int stars, int coins, int satisfied, int unsatisfied, int levelId,
        int staminaReward, const std::vector<int>& chestPrizes) override;
    void showGameOverLose(int oldStars, int coins, int satisfied, int unsatisfied, int levelId, int failKind) override;

    // Overlays and prompts.
    void showDengDai() override;
    void hideDengDai() override;
    void showZheZhao() override;
    // Dropped when another prompt was shown within the last second. With no parent the
    // bubble goes on this layer; seconds 0 leaves it until its parent removes it.
    void showPrompt(engine::Node* parent, const engine::Vec2& position, const char* text, int piece, float seconds) override;
    // At the centre of the window, piece 0.
    void showPrompt(const char* text, engine::Node* parent, float seconds) override;
    bool isPromptReady() const override { return promptReady; }

    // Reply of the day's sign-in state ("user/qiandao.lua").
    void onQiandaoResponse(NetState state, engine::__String* text) override;

    // The stamina timer (every 1.0 s from loading step 5) and the game clock (every 1.0 s
    // from the server time).
    void update(float dt) override;
    void updateShijian(float dt) override;
    void startClock() override;

    // Screen openers.
    void showGongGao() override;
    void showShiPu(int page) override;
    void createShengJi() override;
    void showShengJi() override;
    void closeShengJi() override;
    void showZhuangYuan() override;
    void showShenmi() override;
    void showShopScene(engine::Node* from) override;
    void showMeiRiDengLu(engine::Node* from) override;
    void showShangDian(engine::Node* from, bool toPage1) override;
    void showHuodong(engine::Node* from) override;
    void showEverydayPay() override;
    void showShouChong() override;
    void showChaoZhiTaoCan() override;
    void showQianDao() override;
    void showZhuFuShu() override;
    void showChouZuanShi() override;
    engine::Node* showTiLi() override;
    HaoYouLayer* showHaoYou(engine::Node* from);
    EmailLayer* showEmail(engine::Node* from);
    // The promotion pop-up: the day's promotions (daily), else the furnishing pack.
    void showGuangGao(bool daily = true) override;
    void showJinbiBuzu(bool tell) override;
    void showShouChongLiBao(int kind, bool tell, int arg) override;
    void removeLibao() override;
    // The treasure chests, from level 10 on (below it a prompt says so); one at a time.
    void showBaoXiang() override;
    void showFriends(engine::Node* from) override { showHaoYou(from); }
    void showFriendsAdd() override;
    void showMail(engine::Node* from, int page = -1) override;
    void showStorehouse(engine::Node* from) override { showCangKu(from); }
    // The storehouse, popping in from the tapped button.
    CangKuLayer* showCangKu(engine::Node* from);

    // The root layer inside a new scene, which the Director runs. The first screens'
    // pictures start decoding on helper threads first.
    static engine::Scene* createGameScene();
    static const std::vector<std::string>& imagesOfFirstScreens();

private:
    // A run-long screen between its loading step and its building.
    struct Deferred {
        bool due = false;      // its loading step ran and it was not built since
        bool building = false; // its init runs: asking for it now gives null
        int arrival = 0;       // the drawing order reserved at its step; 0 for none
    };

    void hookServices();
    // Builds the deferred screen when it is due; one attempt each time it falls due.
    void buildGameLayer();
    void buildPauseLayer();
    void buildShop();
    void markDue(Deferred& screen);
    // DueScreen::create() for a due screen; null when it exists, is not due, is being made
    // (it asked for itself) or failed (logged as what). It is no longer due after.
    template <class DueScreen>
    DueScreen* makeDue(Deferred& screen, DueScreen* existing, const char* what);
    // Builds the next due screen, one a frame; stops when none is left.
    void warmUp(float dt);
    bool anyDue() const { return levelDue.due || pauseDue.due || shopDue.due; }
    void keepNewMenu();
    // Releases the start-up decodes nothing took (logged: the list wants mending).
    void dropImagesDecodedAhead();
    // Shows the pause menu on that panel; false before the pause menu exists.
    bool openPausePanel(int panel);
    // Shows the dialogue layer on that page at its place plus offset; false before it exists.
    bool openYinDao(int page, const engine::Vec2& offset);
    void addWaitOverlay();
    void removeWaitOverlay();
    void promptReadyAgain(float dt);
    // Prompts under the node (anywhere below it), and the one given, moved clear of the
    // guide's dialogue while it shows.
    void movePromptsClear(engine::Node* under) const;
    void keepClearOfDialogue(PromptBubble* prompt) const;
    // A prompt on the start screen when the settings store was damaged or cannot be
    // written at start.
    void tellAboutTheSave();
    void removeZheZhao(float dt);
    // The next pop-in starts at the tapped node, when one is given...
    static void savePopPosition(engine::Node* from);
    // ...or, for the screens that pop from there, at the window's centre.
    static void centrePopPosition(engine::Node* from);
    static void setText(engine::Node* root, const char* name, const std::string& text);
    // The badge "Image_th01" inside the named node.
    static void setBadge(engine::Node* root, const char* holder, bool shown);
    static std::string orEmpty(const char* text);
    // Stamina regrowth ends: the counter starts afresh and the main menu's count-down
    // hides.
    void stopStaminaCount();
    // The main menu's count-down text, hidden when empty.
    void showStaminaCount(const std::string& text);
    // One second of garden growth; true when some ingredient is open and all open ones
    // are full.
    bool growGarden();
    void refreshBadges(bool gardenFull);
    void refreshActivityFlags();

    ShopScene* shop = nullptr; // kept
    ChildScreen<BeginLayer> beginLayer;
    GameLayer* gameLayer = nullptr;   // a child for the whole run
    PauseLayer* pauseLayer = nullptr; // a child for the whole run
    ChildScreen<ShiPuLayer> shiPuLayer;
    ChildScreen<ShengJi> shengJi;
    ChildScreen<DengDaiLayer> dengDai;
    GameMenu* gameMenu = nullptr;       // kept
    YinDaoLayer* yinDaoLayer = nullptr; // a child for the whole run
    bool promptReady = true;
    int staminaSeconds = 0;
    int staminaRunning = 0;
    engine::Size visibleSize;
    ChildScreen<ZhuangYuanLayer> zhuangYuan;
    ChildScreen<ShenmiLayer> shenmi;
    engine::Vec2 dialoguePosition;
    std::array<bool, kActivityFlags> activityFlags{};
    Deferred levelDue;
    Deferred pauseDue;
    Deferred shopDue;
    Liveness _liveness; // the sign-in reply is dropped once the root layer is gone
};
