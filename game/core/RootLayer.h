#pragma once

#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "game/net/NetState.h"

namespace engine {
class Node;
class __String;
} // namespace engine

// The root layer as the screens see it: its openers, the level's controls, the dialogue,
// the overlays and prompts. Screens reach each other only through it, so none includes
// another's header; GameScene is the one implementation.
class RootLayer {
public:
    // Z orders on the root layer.
    enum Z {
        kZMenu = 1,
        kZGameLayer = 2,
        kZGongGao = 2,
        kZShiPu = 3,
        kZShengJi = 3,
        kZResult = 4,
        kZYinDaoHint = 4,
        kZPause = 5,
        kZPopup = 5,
        kZPopupHigh = 6,
        kZYinDao = 7,
        kZDengLu = 7,
        kZGuangGao = 9,
        kZShortage = 10,
        kZCangKu = 10,
        kZLibaoTop = 11,
        kZBeginAgain = 15,
        kZDengLuSwitch = 16,
        kZDengDai = 100,
        kZZheZhao = 2111,
    };

    static constexpr const char* kMenuName = "GameMenu";
    static constexpr const char* kYinDaoName = "yindaoLayer";
    static constexpr const char* kResultName = "GameOverLayer";
    static constexpr const char* kLibaoName = "libaoLayer";
    static constexpr const char* kJinbiName = "jinbiLayer";
    static constexpr const char* kTiLiName = "TiLiLayer";
    static constexpr int kZheZhaoTag = 2111;
    static constexpr int kPromptTag = 11;
    static constexpr int kPromptZ = 110;
    static constexpr float kPromptSeconds = 2.0f;
    static constexpr int kStaminaPeriod = 600;

    // The one root layer, or null before it is made and after its end.
    static RootLayer* get() { return current; }

    // The first node of that name below root, depth first; null when there is none.
    static engine::Node* findNamed(engine::Node* root, const std::string& name);

    // The layer itself, for what screens add to it or look up on it.
    virtual engine::Node* node() = 0;

    virtual bool getActivityFlag(int index) const = 0;
    virtual int getStaminaSeconds() const = 0;
    virtual int getStaminaRunning() const = 0;
    virtual const engine::Vec2& getDialoguePosition() const = 0;
    // The start screen, the garden and the mystery market forget themselves when they
    // close.
    virtual void clearBeginLayer() = 0;
    virtual void clearZhuangYuan() = 0;
    virtual void clearShenmi() = 0;

    // One step (1 to 9) of the loading the start screen drives; others do nothing.
    virtual void loadStep(int step) = 0;

    // Level control.
    virtual void pauseGameLayer(bool pause) = 0;
    void resumeGameLayer() { pauseGameLayer(false); }
    virtual void startGuanka() = 0;
    virtual void resetGameLayer() = 0;
    virtual void continueGame() = 0;
    virtual void setGuideNpcId(int dish) = 0;
    virtual void setGuideNpcArg(int guest) = 0;
    virtual bool getGameLayerState() const = 0;
    virtual bool isGameLayerVisible() const = 0;
    // The pause menu is shown (over a level or the main menu).
    virtual bool isPauseLayerShown() const = 0;
    virtual void refreshZhuangxiu() = 0;
    virtual void refreshZuanshi() = 0;
    virtual void refreshDaoju() = 0;
    virtual void refreshMenu() = 0;
    // The item shop on that row, inside the running level (its prop buttons).
    virtual void showDaojuShop(engine::Node* level, int row) = 0;

    // Pause menu panels.
    virtual void showPauseLayer(int panel) = 0;
    virtual void showGuankaInfo(int index) = 0;
    virtual void showGuanKaLayer(int page) = 0;
    virtual void showFuhuo(int coins, int satisfied, int unsatisfied, int levelId, int goalKind) = 0;
    virtual void showBuchong(int shicai) = 0;

    // Main menu and start screen.
    virtual void showGameMenu() = 0;
    virtual void hideGameMenu() = 0;
    virtual void backToBegin() = 0;
    virtual void startMapGuide() = 0;
    // A run-long or remembered screen while it exists (the tutorial drives them), else null;
    // the play layer and the pause menu are built here when their loading step has run.
    enum class Screen { Start, Menu, Pause, Level, Dialogue, Upgrades, Garden };
    virtual engine::Node* screen(Screen which) = 0;
    // The main menu asks for the seven-day state again and refreshes its badge.
    virtual void refreshQitian() = 0;

    // Dialogue layer.
    // One piece; the offset moves it from the dialogue's place.
    virtual void showYinDao(bool hint, const char* text, int page, const engine::Vec2& offset) = 0;
    // Rich text: normal, highlighted (, normal).
    virtual void showYinDao(bool hint, const char* plain, const char* marked, const char* after, int page,
        const engine::Vec2& offset) = 0;
    virtual void showYinDao(bool hint, const char* plain, const char* marked, const engine::Vec2& offset) = 0;
    virtual void showYinDao(bool hint, const char* movement, const char* plain, const char* marked,
        const char* after) = 0;
    virtual void hideYinDao() = 0;

    // Results. chestPrizes: the rows of the level chest the win drew and stored (none
    // when no chest opens); the result only shows them.
    virtual void showGameOverWin(int oldStars, int stars, int coins, int satisfied, int unsatisfied, int levelId,
        int staminaReward, const std::vector<int>& chestPrizes) = 0;
    virtual void showGameOverLose(int oldStars, int coins, int satisfied, int unsatisfied, int levelId,
        int failKind) = 0;

    // Overlays and prompts.
    virtual void showDengDai() = 0;
    virtual void hideDengDai() = 0;
    virtual void showZheZhao() = 0;
    // Dropped when another prompt was shown within the last second. With no parent the
    // bubble goes on the root layer; seconds 0 leaves it until its parent removes it.
    virtual void showPrompt(engine::Node* parent, const engine::Vec2& position, const char* text, int piece,
        float seconds) = 0;
    // At the centre of the window, piece 0.
    virtual void showPrompt(const char* text, engine::Node* parent, float seconds) = 0;
    virtual bool isPromptReady() const = 0;

    // Reply of the day's sign-in state ("user/qiandao.lua").
    virtual void onQiandaoResponse(NetState state, engine::__String* text) = 0;
    virtual void updateShijian(float dt) = 0;
    virtual void startClock() = 0;

    // Screen openers.
    virtual void showGongGao() = 0;
    virtual void showShiPu(int page) = 0;
    virtual void createShengJi() = 0;
    virtual void showShengJi() = 0;
    // The upgrade screen, when open, hides and closes.
    virtual void closeShengJi() = 0;
    virtual void showZhuangYuan() = 0;
    virtual void showShenmi() = 0;
    virtual void showShopScene(engine::Node* from) = 0;
    virtual void showMeiRiDengLu(engine::Node* from) = 0;
    virtual void showShangDian(engine::Node* from, bool toPage1) = 0;
    virtual void showHuodong(engine::Node* from) = 0;
    virtual void showEverydayPay() = 0;
    virtual void showShouChong() = 0;
    virtual void showChaoZhiTaoCan() = 0;
    virtual void showQianDao() = 0;
    virtual void showZhuFuShu() = 0;
    virtual void showChouZuanShi() = 0;
    // The stamina shortage pop-up (the one already shown, if any); null when it could not
    // be built.
    virtual engine::Node* showTiLi() = 0;
    virtual void showFriends(engine::Node* from) = 0;
    // The friends pop-up on its add panel (search, nearby players).
    virtual void showFriendsAdd() = 0;
    // The mail box, on that tab (0 to 2) or, without one, on its first.
    virtual void showMail(engine::Node* from, int page = -1) = 0;
    // The promotion pop-up: the day's promotions (daily), else the furnishing pack.
    virtual void showGuangGao(bool daily = true) = 0;
    virtual void showJinbiBuzu(bool tell) = 0;
    virtual void showShouChongLiBao(int kind, bool tell, int arg) = 0;
    virtual void removeLibao() = 0;
    // The treasure chests, from level 10 on (below it a prompt says so); one at a time.
    virtual void showBaoXiang() = 0;
    // The storehouse, popping in from the tapped button.
    virtual void showStorehouse(engine::Node* from) = 0;

protected:
    RootLayer() = default;
    virtual ~RootLayer() = default;
    RootLayer(const RootLayer&) = delete;
    RootLayer& operator=(const RootLayer&) = delete;

    static void setInstance(RootLayer* root) { current = root; }

private:
    static inline RootLayer* current = nullptr;
};
