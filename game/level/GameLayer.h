#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/EventKeyboard.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vector.h"
#include "engine/widgets/Widget.h"
#include "game/data/LevelData.h"
#include "game/core/MenuLayer.h"
#include "game/data/NPCData.h"
#include "game/data/caipuData.h"

namespace editor {
class Armature;
} // namespace editor

namespace engine {
class Event;
class Node;
class Ref;
class Sprite;
namespace ui {
class LoadingBar;
class Widget;
} // namespace ui
} // namespace engine

class SXml;

// Shared by the play layer and the screens that read a level's dishes (the level start,
// the recipe book). Created empty at start; the play layer refills them per level.
// One record per occupied seat, in order of arrival.
extern std::vector<NPCData> activeGuests;
// The level's food-material ids, the soup bases 1 and 2 first.
extern std::vector<int> levelShiCai;
// The dishes guests of this level order: the level's list, then each one's twin.
extern std::vector<caipuData> levelCaipu;
// The recipes a pot is matched against: what every level so far unlocked, with twins.
extern std::vector<caipuData> knownCaipu;
// "xml/caipu.xml", owned by the table cache.
extern SXml* caipuXml;

// The screen a level is played on: six seats at a counter, a belt carrying plates past
// them, the pot and the level's clock. Built once while the game loads and reused for
// every level: resetLevel clears the board, setLevelData loads a level record, and the
// root layer shows and resumes the layer. While a level runs, updateGame is its clock.
//
// Every widget comes from the layout "SavlenUI_gamelayer_1.ExportJson" by name; a
// widget the layout lacks is logged and skipped, never a crash.
class GameLayer : public MenuLayer {
public:
    static constexpr int kSeats = 6;
    // The belt's plate steps that span the window.
    static constexpr int kPlateSteps = 13;
    static constexpr int kPropButtons = 4;
    static constexpr int kShiCaiIds = 12;
    static constexpr int kUtensils = 14;
    static constexpr int kPinzhi = 100;
    static constexpr int kCookParticleTag = 10;
    static constexpr int kHintPointerZ = 1000;
    // The hint hand's fingertip as an anchor point of its armature (which has the size
    // of the coin and its shine, 64 points): 32 points left and 30 up of (0.37, 0.35).
    static constexpr float kHintFingertipX = -0.13f;
    static constexpr float kHintFingertipY = 0.82f;
    static constexpr const char* kLayoutFile = "SavlenUI_gamelayer_1.ExportJson";
    static constexpr const char* kNpcArmature = "rwdongzuo";

    static GameLayer* create();

    GameLayer();
    ~GameLayer() override;

    bool init() override;
    // The layer runs on updateGame; the node's own per-frame hook stays empty.
    void update(float dt) override;

    virtual float getSpawnTime() const { return spawnTime; }
    virtual void setSpawnTime(float seconds) { spawnTime = seconds; }
    virtual bool getIsPause() const { return isPause; }
    virtual void setIsPause(bool pause) { isPause = pause; }

    // A new level: the level seed (seedGameRandomAtLevelStart), then clearBoard.
    void resetLevel();
    // Clears the board for a new level and schedules the frame; leaves the game's draws
    // alone (the layer's own building calls it, whenever that comes).
    void clearBoard();
    // Loads the level; called right after resetLevel.
    void setLevelData(const LevelData& level);
    // Shows the seats and the level's food-material buttons, and refreshes the HUD.
    void resetGame();
    // Redraws the utensils at their stages and the placed decorations.
    void updateZhuangShi();

    // The level's clock, every frame while a level runs; nothing while paused.
    void updateGame(float dt);
    // Revives a lost level: 20 s more from a clean closing state, coins and happy guests kept.
    void fuhuo();

    // Builds allCaipu and resets levelCaipu and levelShiCai.
    void loadCaipuData();
    // What an order of the dish is worth in this level: retail sum x 1000 + the sides'
    // cost sum; 0 for a dish the level does not have.
    int getCaipinJiage(int dishId) const;
    // Redraws the level's HUD: coins, their bar, goal marks and guest counts.
    void refresh();

    // Cooking, the buttons, the ingredients and the pot.
    static constexpr int kTraySlots = 6;
    static constexpr int kPotSides = 4;
    static constexpr int kTraySides = 5;
    static constexpr int kMaxPlates = 10;
    static constexpr int kPlateZ = 2;
    static constexpr float kPlateScale = 0.9f;
    // Tags, handlers and pictures of the level's buttons, all ingredient buttons hidden
    // but the level's.
    void initButtons();
    // Every button of the level: tags 1 to 12 the ingredients, 38 pause, 101 and 102 the
    // quality boxes, 301 cook, 302 empty the tray, 304 recipes, 305 to 307 drinks, 308
    // cook the last pot again, 401 to 404 props. Acts on ENDED; any event counts as input.
    void buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Puts an ingredient on the tray of the next pot (one soup base, five sides at most).
    void addShiCai(int id);
    // The ingredient's stock on its button, and the button's picture for that stock.
    void updateShiCai(int id);
    // Empties the pot being cooked and its pictures.
    void clearHuoguo();
    // Empties the pot being prepared and hides its six slots.
    void clearShiCai();
    // The cook button up and touchable again.
    void resetZhizuoButton(float dt = 0.0f);
    // Touch of every ingredient button of the level.
    void setShiCaiTouch(bool enabled);
    // One ingredient into the pot on the fire: each at most once, four sides at most.
    void putInPot(int id);
    // Turns the pot into a plate: a known recipe cooks, anything else rides the belt empty.
    void cookPot();
    // The recipe the pot makes, 0 when none.
    int matchDish() const;
    // The pot's retail sum x 1000 + its cost sum.
    int getPotPrice() const;
    // The cooking bar is full: the plate queues for the belt and the pot empties.
    void finishCooking();
    // One frame of the cooking bar: it fills for the cooker's cooking time, then the pot is done.
    void updateCooking(float dt);
    // The last recipe known for a pot of these entries (pinzhi + ingredient id): same soup
    // base, same sides in any order; 0 when there is no soup base or side.
    static int matchRecipe(const std::vector<int>& pot, const std::vector<caipuData>& recipes);
    // Whether a pot can make the dish: its soup base and one to four different sides are
    // among the level's ingredients (shiCai), the pot matches this dish among the known
    // recipes, and its id fits a plate's tag.
    static bool canCook(const caipuData& dish, const std::vector<int>& shiCai, const std::vector<caipuData>& known);
    // Whether a guest of the level can be served at all: some dish of the level can be
    // cooked. A level that cannot is refused at its start (logged here).
    bool levelCanBeCooked() const;
    // Retail sum x 1000 + cost sum of the entries, priced with the ingredient table.
    static int potPrice(const std::vector<int>& pot, const SXml* ingredients);
    // Cooking time in microseconds for the cooker's level and stage.
    static int cookingTime(int level, int stage);
    // The first widget of that name under the layout's root; null (not logged) when
    // there is none.
    engine::ui::Widget* getWidgetByName(const std::string& name) const;

    // Belt speed in design units per second for the belt utensil's level and stage.
    static float beltSpeedFor(int level, int stage);
    // The level's dishes and food materials: each listed dish, then each one's twin
    // (dish + 1); the sides in order of first appearance after the soup bases.
    static void buildLevelCaipu(const LevelData& level, std::vector<caipuData>& dishes, std::vector<int>& shiCai);
    // The dish each level up to this one unlocks, and its twin.
    static void buildKnownCaipu(int levelId, std::vector<caipuData>& known);
    // Where a star mark for that many coins stands between the coin icon and the third
    // mark, in whole units.
    static int starMarkX(int pingjia, int pingjia3, int coinX, int thirdX);
    // "daojushengji/<image>0<stage + 1>_b.png".
    static std::string utensilPicture(const std::string& image, int stage);
    // The floor's band in place of a stage: 0 up to level 5, 1 to level 10, 2 beyond.
    static int floorStage(int level);

    // The layer's data, read and written by the level's parts. Seat arrays index by seat.
    // visibleSize is the screen base's (getVisibleSize).
    engine::ui::Widget* rootWidget = nullptr; // a child
    float spawnTime = 0.0f;
    float spawnInterval = 0.0f;
    float elapsed = 0.0f;
    float timeLimit = 0.0f;
    float timeUp = 0.0f;
    float countdownShown = 0.0f;
    bool isPause = true;
    float idleTime = 0.0f;
    int idleTicks = 0;
    std::array<int, kSeats> seatBusy{};
    std::array<float, kSeats> seatWaited{};
    std::array<int, kSeats> seatPatience{};
    std::array<int, kSeats> seatState{};
    std::array<int, kSeats> seatReservedDish{};
    std::array<editor::Armature*, kSeats> seatArmature{}; // held by npcArmatures
    std::array<int, kSeats> seatPayTag{};
    std::array<int, kSeats> seatXiaofei{};
    int lastAngrySeat = -1;
    std::array<int, kSeats> plateSeatOrder{{5, 3, 1, 0, 2, 4}};
    int platesReserved = 0;
    engine::Vector<editor::Armature*> npcArmatures;
    int lastGuestId = 0;
    int scriptedDish = 0;
    int scriptedGuest = 0;
    int guideSeat = 0;
    int arrivals = 0;
    int satisfied = 0;
    int unsatisfied = 0;
    int coins = 0;
    int dishRetry = 0;
    int yiboState = 0;
    bool instantCollect = false;
    float beltSpeed = 0.0f;
    int beltStep = 0;
    engine::Vec2 beltEntry;
    engine::ui::Widget* beltStrip = nullptr;  // in rootWidget's tree
    engine::ui::Widget* beltStrip2 = nullptr; // in rootWidget's tree
    int beltStripX = 0;
    engine::Vector<engine::Sprite*> queuedPlates;
    engine::Vector<engine::Sprite*> beltPlates;
    engine::Vector<engine::Sprite*> cookingPlate;
    int pinzhi = kPinzhi;
    engine::ui::Widget* potBase = nullptr; // in rootWidget's tree
    std::vector<int> selectedShiCai;
    std::vector<int> potShiCai;
    std::vector<int> lastPotShiCai;
    int cookingDish = 0;
    int cooking = 0;
    int cookTime = 0;
    engine::ui::Widget* cookBar = nullptr; // in rootWidget's tree
    std::vector<int> hintShiCai;
    int hintStep = 0;
    int hintSeat = -1;
    editor::Armature* hintPointer = nullptr; // a child
    float drinkRefill = 0.0f;
    float drinkRefillTime = 0.0f;
    float drinkFlight = 0.0f;
    float drinkFlightTime = 0.0f;
    int drinkSeat = -1;
    int drinkHint = 0;
    int lowPatienceCount = 0;
    int drinkPulse = 0;
    LevelData levelData;
    std::array<int, 3> starMark{};
    int level1Wrong = 0;
    int level1Made = 0;
    engine::Vec2 tsgkHome;
    // Picture state (1 to 3) of each food-material button by id; 0 before the first update.
    std::array<int, kShiCaiIds + 1> shiCaiState{};
    // Star marks already turned gold this level.
    std::array<int, 3> starShown{};

    // The frame and the guests.
    // The guest kind ("leixing") who eats three courses.
    static constexpr int kThreeCourseKind = 2;
    static constexpr int kDrinkFirst = 5;
    static constexpr int kDrinkLast = 7;
    static constexpr int kDrinks = kDrinkLast - kDrinkFirst + 1;
    // A guest with this share of patience left (percent) or less is running out of it:
    // the drinks pulse and the guest's patience bar turns red.
    static constexpr int kLowPatiencePercent = 29;
    static constexpr const char* kPatiencePicture = "ui/game/bar_green.png";
    static constexpr const char* kLowPatiencePicture = "ui/game/bar_red.png";
    static bool isLowPatience(int percentLeft) { return percentLeft <= kLowPatiencePercent; }
    // The seat's patience bar at that percent, in the picture of its patience.
    void showPatience(int seat, float percentLeft);
    // Widgets the level's frame touches, found once with the layout (in rootWidget's
    // tree), so the frame looks none up by name.
    engine::ui::Widget* clockFrame = nullptr;
    std::array<engine::ui::Widget*, kSeats> seatOrders{};
    std::array<engine::ui::LoadingBar*, kSeats> seatPatienceBars{};
    // Which bars show the low-patience picture.
    std::array<bool, kSeats> seatPatienceLow{};
    std::array<engine::ui::Widget*, kDrinks> drinkButtons{};
    // Seats a new guest; the frame calls it when the arrival interval has passed.
    void addGuest();
    // The wanted dish, else (15 % per seated guest) a seated guest's dish, else a new one.
    int pickDish(int wanted);
    // A level dish no seated guest ordered, within a retry budget shared across picks.
    int pickNewDish();
    // Plays the waiting mood that fits the patience left (percent) at seat; guestIndex
    // is the guest's entry in activeGuests, -1 when there is none.
    void updateGuestMood(int percentLeft, int seat, int guestIndex, const std::string& image);
    // Points at the first food material of the dish of the guest with most patience
    // left; only for more than 9 s left unless forced.
    void showHint(bool force);
    // The entry of activeGuests seated at seat; -1 when there is none.
    static int guestAt(int seat);
    // Movement listeners of a guest figure (they read the seat from the figure's tag).
    void onGuestWatching(editor::Armature* figure, int event);
    void onGuestCourse(editor::Armature* figure, int event);
    void onGuestEaten(editor::Armature* figure, int event);
    void onGuestPleased(editor::Armature* figure, int event);
    void onGuestDisappointed(editor::Armature* figure, int event);

    // What the guest at each seat pays and the cost part of its plate; seatPayTag packs
    // the same for lookups, but a payment of 1000 or more no longer fits it.
    std::array<int, kSeats> seatPay{};
    std::array<int, kSeats> seatCost{};

    // Coins and payment; the level end; props, drinks and the back key.
    // What a guest pays for an order or plate value (price x 1000 + cost in its low six
    // digits) with that patience left and the tips decoration's bonus.
    static int payFor(int value, int patience, float waited, int decorationBonus);
    // Whether the level's goal is met by these counts.
    static bool isLevelWon(const LevelData& level, int coins, int satisfied, int unsatisfied);
    // A lost level came close to its goal: 70 % of the coins or of the pleased guests it
    // asks for, or at most 30 % (at least one) more displeased guests than it allows.
    static bool cameClose(const LevelData& level, int coins, int satisfied, int unsatisfied);
    // Stars of a won level for its coins: at least one.
    static int starsFor(const LevelData& level, int coins);
    void xiaofei_fei(int seat, int tag2, int unused, int tag, int unused2);
    void xiaofeiShouJinbi(engine::Node* coin);
    void xiaofeiShouJinbiJieShu(engine::Node* coin);
    void diaoJinbi(int seat, int pay, int unused, int tag);
    void jinbiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void shouJinbi(engine::Node* coin);
    void shouJinbiJieShu(engine::Node* coin);
    void gukeLikai(engine::Node* figure);
    // A won level stores everything it gives at once (storeWin); the bonus coins, the
    // closing sign and the result only show it.
    void endLevel();
    void feiJinBi(float dt);
    void update_dayang(float dt);
    void showShengli();
    // Prop n (1 to 4) pressed on its button (tags 401 to 404 of buttonCallBack).
    void pressDaoju(int n, engine::ui::Widget* button);
    // A drink button pressed (tags 305 to 307 of buttonCallBack).
    void pressYinliao(engine::ui::Widget* button);
    void useDaoju(int n);
    void hideDaojuTishi(float dt);
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;
    // The bonus of a won level, set when it ends.
    int endBonus = 0;
    // What the last won level gave, for its result.
    struct Win {
        int oldStars = 0;
        int stars = 0;
        int staminaReward = 0;
        std::vector<int> chestPrizes; // the level chest's rows, drawn and stored with the win
        bool stored = true;           // false when the store dropped it: nothing was earned
    };
    Win win;
    // Bonus coins landed on the counter so far, 0 to 4.
    int landedCoins = 0;
    // Scratch of the drink's target search.
    float drinkBestLeft = 100.0f;
    float drinkBestSeat = -1.0f;

protected:
    // The layout's widget tree; a layer without its layout keeps an empty panel so the
    // level still runs (every lookup then logs).
    virtual engine::ui::Widget* loadRootWidget();

private:
    void loadArmatures();
    void bindLayout();
    void clearSeats();
    void clearCounters();
    void removePlates(engine::Vector<engine::Sprite*>& plates);
    void removeGuestFigures();
    void showDrinkButtons();
    // The last-ten-seconds warning by the clock, when it runs.
    void removeCountdownWarning();
    void setLevelLabels();
    void placeStarMarks();
    void showUtensil(int n);

    // The frame and the guests: the frame's steps, in their order.
    bool runTutorialClock(float dt);
    void updateCountdown(float dt);
    void updateIdlePause(float dt);
    void updateDrinkRefill(float dt);
    void updateIdleHint(float dt);
    void updateDrinkPulse();
    int updateSeats(float dt);
    void updateSeat(int seat, float dt);
    void sendAwayAngry(int seat);
    void updateArrivals(float dt, int occupied);
    void startRushBanner();
    void moveBeltStrips(float dt);
    void releasePlate(float dt);
    void movePlates(float dt);
    void handOverPlates();
    // False when the seat's scan ends at that plate.
    bool offerPlate(int seat, engine::ui::Widget* order, size_t plate);
    void takePlate(int seat, engine::Sprite* plate);
    void serveCourse(int seat, NPCData& guest, int pay);
    void disappointOthers(int seat, int dish);
    // Moves the hint to another guest who ordered the hinted seat's dish, or clears it.
    void passHintOn(int seat);
    void clearHint();
    // Seconds left on the clock.
    int secondsLeft() const;
    int seatCount() const;
    void seatFigure(int seat, const NPCData& guest);
    int guestPatience(int seat, int npcId) const;
    void runArrivalScripts(int& seat);
    void playFigure(int seat, const std::string& movement);
    void setSeatListener(int seat, void (GameLayer::*listener)(editor::Armature*, int));
    std::string dishPicture(int dish) const;

    // Cooking, the buttons, the ingredients and the pot.
    void dispatchButton(int tag, engine::ui::Widget* button);
    void pressShiCai(int id);
    // Follows or cancels the recipe hint for a tapped ingredient.
    void followHint(int id);
    void cancelHint();
    // The hint's pointer hidden and its path dropped; the idle count stays.
    void hideHint();
    // The hint hand's fingertip on the middle of the named button.
    void pointHintAt(const std::string& name);
    // Cooks those entries: false when an ingredient ran out (its restock panel opens).
    bool fillPot(const std::vector<int>& entries);
    void cookSelection();
    void cookLastPot();
    // The tray's first entries slots show the tray's ingredients, the rest are hidden.
    void showTray(size_t entries);
    // Makes room on a full belt: the oldest plate goes.
    void dropOldestPlate();
    engine::Sprite* makePlate(const std::string& frame, int tag);
    void showPotPrompt(const char* key);
    int stockOf(int id) const;

    // Coins and payment; the level end; props, drinks and the back key.
    // A coin node for a seat at the guest figure's place, on "Panel_9".
    engine::Node* addCoinNode(const std::string& name, int seat, int figureTag);
    // Flies a coin node to the coin icon, then arrived.
    void flyToCounter(engine::Node* coin, void (GameLayer::*arrived)(engine::Node*));
    void pulseCoinLabel();
    void turnStarGold(int mark);
    void landBonusCoin(engine::Node* coin);
    // The stars, the unlock of the next level, the stamina reward, the coins and the prop
    // of a won level, in one step.
    void storeWin();
    void servePropOne(engine::ui::Widget* button);
    // The ingredients prop's five of each, once stored: pictures and "+5" marks.
    void showShiCaiFive();
    // Each prop button's count, as the player holds it.
    void showPropCounts();
    void yinliaoArrived(engine::Node* drink);
    void setPropText(engine::ui::Widget* button, int n, const char* column);

    // The named widget under rootWidget; null, logged, when the layout lacks it.
    engine::ui::Widget* seek(const std::string& name) const;
    void setShown(const std::string& name, bool shown) const;
    void setText(const std::string& name, const std::string& text) const;
    void setPercent(const std::string& name, float percent) const;
    // A picture file, or a sheet frame of that name when one is loaded.
    void setPicture(const std::string& name, const std::string& picture) const;
    void setButtonPicture(const std::string& name, const std::string& picture) const;
    // The decoration placed in slot: its picture shown, or the widget hidden.
    void showDecoration(const std::string& name, int slot) const;
};
