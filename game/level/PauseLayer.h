#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/widgets/CheckBox.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/Widget.h"
#include "game/core/BoardFit.h"
#include "game/data/LevelData.h"
#include "game/core/MenuLayer.h"
#include "game/player/UserDataRecords.h"

class GameLayer;
class RootLayer;

namespace engine {
class Ref;
namespace ui {
class TextField;
} // namespace ui
} // namespace engine

// The pause menu: one layer of numbered panels from "SavlenUI_tishi.ExportJson", one
// shown at a time ("Panel_view_<n>"): 1 pause, 2 settings, 3 about, 4 missing food
// materials, 11 the VIP offer over 14, 13 sweep results, 14 level start, 15 revive,
// 18 chapter page of the level map, 19 restock. The root layer keeps it hidden at z 5
// and opens it on a panel; the layer's own buttons close it again.
//
// A widget the layout lacks is logged and skipped, never a crash.
class PauseLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_tishi.ExportJson";
    static constexpr int kRootTag = 123;
    static constexpr int kPanels = 19;
    // Stamina a level start costs; a player needs more than kMinTili to start.
    static constexpr int kLevelTili = 5;
    static constexpr int kMinTili = 4;
    static constexpr int kRestockUnits = 10;
    static constexpr int kRestockPrice = 10;
    static constexpr int kRevivePrice = 38;
    static constexpr int kChapterCells = 10;
    static constexpr int kMissingCells = 10;
    static constexpr size_t kMissingPerRow = 5;
    // The missing materials' paper: its margin around the cards and its least width.
    static constexpr float kMissingMargin = 12.0f;
    static constexpr float kMissingMinWidth = 220.0f;

    static PauseLayer* create();

    PauseLayer() = default;
    ~PauseLayer() override;

    bool init() override;

    virtual RootLayer* getGameScene() const { return gameScene; }
    virtual void setGameScene(RootLayer* scene) { gameScene = scene; }
    virtual GameLayer* getGameLayer() const { return gameLayer; }
    virtual void setGameLayer(GameLayer* layer) { gameLayer = layer; }
    virtual int getCurLayer() const { return curLayer; }
    virtual void setCurLayer(int panel) { curLayer = panel; }

    // Shows panel n alone (pop-in; panel 19 slides in from the right) and swallows the
    // touches meant for the screens beneath. The layer's own visibility is the caller's.
    void setLayer(int panel);
    // Both music switches and the revive panel's character.
    void refreshLayer();
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void yinyueCallBack(engine::Ref* sender, engine::ui::CheckBox::EventType type);
    void sheZhiYinyueCallBack(engine::Ref* sender, engine::ui::CheckBox::EventType type);
    // Fills the settings page: game number, avatar, the avatar grid and the texts.
    void initSheZhi();
    // The avatar grid's boxes: a tap (ended without a drag) picks that avatar.
    void touXiangCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The nickname field: checked and stored when the keyboard goes.
    void textFieldEvent(engine::Ref* sender, engine::ui::TextField::EventType type);

    // The level map and the level start.
    void setGuanKaLayer(int chapter);
    void guanKaCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void setGuanKaInfo(const LevelData* level);
    void setQueShiCai(const std::vector<int>& ids);
    // Shows the level set up on the play layer, pays its stamina and lets it run.
    void startGuanKa();
    // The current level again, without the start panel and without stamina.
    void restartGuanKa();
    // A sweep of count runs (1 to 6) of the level: pays, draws the rewards and lists
    // them on panel 13, row by row.
    void beginSaodang(const LevelData& level, int count);
    // The sweep's progress, every frame while one is under way.
    void update_saodang(float dt);

    // The restock and revive offers.
    void setBuChong(int shicai);
    void setFuHuo(int coins, int satisfied, int unsatisfied, int levelId, int goalKind);

    engine::ui::Widget* getRootWidget() const { return rootWidget; }
    // Where the restock panel (panel 19) stands once it has slid in.
    engine::Vec2 getRestockHome() const { return restockHome; }
    // The start button of the level panel's sub-panel that is shown; null when none is.
    engine::ui::Widget* getShownStartButton() const;
    // The first widget of that name under the layout's root; null (not logged) when none.
    engine::ui::Widget* getWidgetByName(const std::string& name) const;
    const std::vector<LevelData>& getGuanKaList() const { return guanKaList; }
    int getGuanKaIndex() const { return guanKaIndex; }
    const std::array<int, 5>& getFuHuoValues() const { return fuHuoValues; }
    int getBuChongShicai() const { return buChongShicai; }
    bool getIsSaodangRun() const { return isSaodangRun; }
    int getSaodangIndex() const { return saodangIndex; }

    // A sweep's rewards.
    struct SaodangReward {
        int jinbi = 0;
        int daoju = 0;
        int shicaiNum = 0;
    };
    static constexpr int kMaxSaodang = 6;
    const std::array<SaodangReward, kMaxSaodang>& getSaodangJiangli() const { return saodangJiangli; }
    const std::array<int, kMaxSaodang>& getSaodangShicai() const { return saodangShicai; }
    // "min,max" of a sweep's ingredient amount; a missing or unreadable value is 0,
    // logged.
    static std::pair<int, int> saodangRange(const std::string& text);
    // lo + a draw within lo..hi; lo for an empty or inverted range.
    static int drawBetween(int lo, int hi);
    // The nickname rules (NicknameRules, the server's own) with these banned words and
    // the game font's characters: the "xml/words.xml" key of the refusal, or "" when the
    // name may be used.
    static std::string nicknameRefusal(const std::string& name, const std::vector<std::string>& banned);

    // The food materials of the level a player holds too few of to start without the
    // missing panel: every id but the soup bases 1 and 2 whose stock is at most
    // the level's fuhuojinbi, in order.
    static std::vector<int> missingShiCai(
        const std::vector<int>& shiCai, const std::vector<cailiaoData>& stock, int threshold);
    // Which of the nine star images of a chapter cell show for s stars, the cell being
    // the highest unlocked level or not.
    static std::array<bool, 9> cellStars(int stars, bool highest);

private:
    // init's steps.
    void bindButtons();
    void bindButton(engine::ui::Widget* under, const char* name);
    void bindTexts();
    void popIn(engine::ui::Widget* panel);
    void slideIn(engine::ui::Widget* panel);
    void afterPopIn();
    void showMusicSwitch(const char* on, const char* off, bool musicOn) const;
    // Only the box's own pair of pictures follows at once.
    void switchMusic(engine::ui::CheckBox::EventType type, const char* on, const char* off) const;
    // Opens the diamond shortfall pop-up when the player holds fewer than price; true then.
    bool shortOfDiamonds(int price) const;
    void placeReviveFigure();
    void hideMenu();
    // Hides the menu and, over a level, goes back to the main menu.
    void closeToMenu();

    // The settings page.
    void buildAvatarGrid();
    void pickAvatar(int avatar);
    void redeemCode();
    void closeSettings();
    // The sweep.
    engine::ui::Widget* prepareSweepRow(engine::ui::Widget* view, engine::ui::Widget* templ, int n, float innerHeight,
        float spacing);
    void showSweepRow(engine::ui::Widget* row);
    void countSweepRow(engine::ui::Widget* row);
    // The board and its list cut to the rows shown at once (`rows` rows `spacing`
    // apart), kept centred.
    void fitSweepBoard(engine::ui::Widget* view, int rows, float spacing);

    // Panel actions by button.
    void pressStart();
    void pressSweep(bool several);
    void pressGarden();
    void pressShop(engine::Ref* sender);
    void pressVipShop(engine::Ref* sender);
    void pressRestock();
    void pressRevive();
    void declineRevive();
    void chapterIconPressed(engine::ui::Widget* icon);
    void enterChosenLevel();
    void fillChapterCell(engine::ui::Widget* cell, int chapter, int k, int count, int highest);
    void playUnlockEffect(engine::ui::Widget* cell);
    void fillNewDish(engine::ui::Widget* container, int dishId);
    // The start button after the sweep buttons, or centred on the board without them.
    void placeStartButton(engine::ui::Widget* start, engine::ui::Widget* container, bool sweeps);
    void setupLevel(const LevelData& level);
    // A level the table lacks, whose goal or star thresholds it cannot read, or that no
    // pot can serve does not start: the player is told so, the stamina stays.
    void refuseStart();
    // The stamina payment of a level start, and the start of its regrowth; false (the
    // player told) when the store dropped it.
    bool payStamina();
    // The stamina pop-up when the player has too little to start; true then.
    bool tooTired();

    // Lookups; the logged ones name what the layout lacks.
    engine::ui::Widget* seek(const std::string& name) const;
    static engine::ui::Widget* seekIn(engine::ui::Widget* under, const std::string& name);
    static void setShown(engine::ui::Widget* widget, bool shown);
    static void setText(engine::ui::Widget* widget, const std::string& text);
    // A sheet frame of that name when one is loaded, else the file.
    static void setPicture(engine::ui::Widget* widget, const std::string& picture);
    engine::ui::Widget* panel(int n) const;
    // The "name" text of that row of "xml/words.xml" ("" when it has none).
    static std::string word(const char* key);
    // The text with its first conversion (such as "%d" or "%s") replaced by value; the
    // text is data, never used as a format.
    static std::string fill(const std::string& text, const std::string& value);

    std::vector<LevelData> guanKaList;
    RootLayer* gameScene = nullptr; // the root layer, not retained
    GameLayer* gameLayer = nullptr; // not retained
    int saodangIndex = 0;
    bool isSaodangKuaisu = false;
    bool isSaodangRun = false;
    float saodangTime = 0.0f;
    int saodangCishu = 0;
    std::array<SaodangReward, kMaxSaodang> saodangJiangli{};
    std::array<int, kMaxSaodang> saodangShicai{};
    // The sweep's and the missing materials' boards, cut to what they show.
    BoardFit sweepBoard;
    BoardFit missingBoard;
    int curLayer = 0;
    engine::ui::Widget* rootWidget = nullptr; // a child, tag kRootTag
    int guanKaIndex = 0;
    std::array<int, 5> fuHuoValues{};
    int buChongShicai = 0;
    engine::ui::TextField* duiHuanMaField = nullptr; // in rootWidget's tree
    engine::Vec2 restockHome; // panel 19's layout place, where its slide ends
    // The record of the chapter cell pressed last, entered when its press ends.
    LevelData chosenLevel;
};
