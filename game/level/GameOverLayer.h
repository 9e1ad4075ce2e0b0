#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

namespace editor {
class Armature;
} // namespace editor

namespace engine {
class Ref;
namespace ui {
class CheckBox;
} // namespace ui
} // namespace engine

class SXml;

// The result pop-up of a level. A won level shows its stars one by one; both results
// count the score up line by line (coins earned, pleased guests, displeased guests, the
// VIP bonus) into a total; the first three-star win of a level then opens the level's
// chest. The end buttons lead to the main menu or to the level start of the same level.
// A tap on the pop-up before the count-up has ended ends it at once.
//
// The count-up only shows what the level gave: the total and one prop 7 are banked in one
// step (bank) when the level ends, by the play layer for a won level and by the lost
// result as it opens, so a quit during the count-up loses nothing. So are the chest's
// prizes (bankChest), with the stars: the chest only shows them, and its free collect
// stores nothing more.
//
// Every button of the pop-up waits as paid buttons do (PaidButton): the end buttons and
// the chest's collects come where the level had its buttons a moment ago.
//
// Every widget comes from the layout by name; a widget the layout lacks is logged and
// skipped, and the flow goes on without it.
class GameOverLayer : public MenuLayer {
public:
    static constexpr const char* kWonLayout = "SavlenUI_shengli01.ExportJson";
    static constexpr const char* kLostLayout = "SavlenUI_shibai01.ExportJson";
    static constexpr const char* kPrizeTable = "xml/prize.xml";
    static constexpr const char* kChestArmatureFile = "animation/dbaoxiang.ExportJson";
    static constexpr int kPrizeRows = 36;
    static constexpr int kCoinPrize = 209;
    static constexpr int kDoubleCost = 8;
    static constexpr int kFirstChestPrize = 6;
    static constexpr int kGivenProp = 7;
    static constexpr int kMaxPrizes = 3;

    static GameOverLayer* create();

    GameOverLayer();
    ~GameOverLayer() override;

    bool init() override;

    // An int property kept for the screens' common shape; nothing reads it.
    virtual int getType() const { return type; }
    virtual void setType(int value) { type = value; }

    // Fills the pop-up and starts its flow. oldStars are the level's stars before this
    // play (three: its chest was earned already). The won path passes failKind 0, after
    // the level's end stored the stars, the stamina reward and bank(); the lost path
    // passes 0 for stars and staminaReward, and banks as it opens.
    void initLayer(int oldStars, bool won, int stars, int jinbiFen, int satisfied, int unsatisfied, int guankaId,
        int staminaReward, int failKind);
    // Every button of the pop-up; acts on ENDED.
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType touchType);
    // The star flow (won) and the lost flow; both start the count-up.
    void cgliucheng();
    void sbliucheng();
    // One frame of the count-up.
    void update_fenshu(float dt);
    // A copy of a finished line flies into the total.
    void feifenshu(engine::ui::Widget* line);
    // The purse labels follow the player's diamonds and coins.
    void update_huobi(float dt);

    // The level chest: set up after the count-up, opened at the end of the set-up.
    void initBaoxiang();
    void KaiQiBaoXiang();
    // The chest of the first three-star win of level levelId, stored as the win is: two
    // or three rows drawn from the prize table (the player's very first chest has row 6
    // first), their prizes granted (twice from VIP level 3), the chest marked earned. The
    // rows drawn, for the result to show.
    static std::vector<int> bankChest(int levelId);
    // The prizes of the rows drawn, one per kind with their summed amounts; a row that
    // gives nothing is left out (logged).
    struct Prize {
        int kind = 0;
        int amount = 0;
    };
    static std::vector<Prize> prizesOf(const SXml* table, const std::vector<int>& rows);
    // The row a draw r (0 to 99) hits: the first whose running sum of "odds" passes r;
    // 0 when none does or there is no table.
    static int prizeRowFor(const SXml* table, int r);
    // The VIP bonus on a total: trunc(factor x total - total), never below 0.
    static int vipBonusFor(float factor, int total);
    // The count-up's total: coins earned plus 100 per pleased and less 100 per displeased
    // guest, never below 0.
    static int totalFor(int jinbiFen, int satisfied, int unsatisfied);
    // The player's VIP bonus on a total (none below VIP level 2).
    static int vipBonusOf(int total);
    // Stores what the result of a level gives: the total with its VIP bonus as coins, and
    // one prop 7.
    static void bank(int jinbiFen, int satisfied, int unsatisfied);

    // The first widget of that name in the pop-up's layout; null (not logged) when none.
    engine::ui::Widget* getWidgetByName(const std::string& name) const;

    // The pop-up's data; the chest fields serve the level chest.
    int type = 1;
    engine::ui::Widget* rootWidget = nullptr;           // a child
    engine::ui::CheckBox* checkBoxBxzb = nullptr;       // in rootWidget's tree
    engine::ui::Widget* buttonNext = nullptr;           // in rootWidget's tree
    engine::ui::Widget* buttonCongwan = nullptr;        // in rootWidget's tree
    engine::ui::Widget* buttonShibaiCongwan = nullptr;  // in rootWidget's tree
    engine::ui::Widget* buttonGuanbi = nullptr;         // in rootWidget's tree
    engine::ui::Widget* labelJinbiFen = nullptr;        // in rootWidget's tree
    engine::ui::Widget* labelManyiFen = nullptr;        // in rootWidget's tree
    engine::ui::Widget* labelBumanyiFen = nullptr;      // in rootWidget's tree
    engine::ui::Widget* labelZongFen = nullptr;         // in rootWidget's tree
    engine::ui::Widget* labelVipJiacheng = nullptr;     // in rootWidget's tree; its tag holds the bonus
    bool isChongfuSanxing = false;
    SXml* prizeXml = nullptr;                           // owned by the table cache
    editor::Armature* baoxiangArmature = nullptr;       // a child of "Panel_zedang"
    engine::ui::Widget* panelZedang = nullptr;          // in rootWidget's tree
    editor::Armature* unlockedChest = nullptr;          // beside the stars; a child of its holder
    // The chest's rows as the win drew and stored them; set before initLayer.
    std::vector<int> chestRows;
    std::array<int, kMaxPrizes> prizeIds{}; // the rows drawn, drawCount of them
    int drawCount = 0;
    std::array<Prize, kMaxPrizes> prizes{}; // the draws by kind, prizeCount of them
    engine::Vec2 baoxiangPos;
    std::array<engine::Vec2, kMaxPrizes> prizePos{};
    int prizeCount = 0;
    float fenshuTime = 0.0f;
    int xingshu = 0;
    int guankaId = 0;
    int jinbiFen = 0;
    int manyiFen = 0;
    int bumanyiFen = 0;
    int zongFen = 0;
    // Banked coins the purse does not show yet: the part of the count-up's total (and VIP
    // bonus) it has not counted, and the chest's coins until the chest opens.
    int unshownCoins = 0;
    // What the count-up has counted of the total and the bonus so far.
    int countedCoins = 0;
    // The coins of the chest the win stored, hidden from the purse until it opens.
    int chestCoins = 0;
    int fenshuJieduan = 0;
    bool isFenshuRun = true;
    bool isWin = false;
    // A tap asked the count-up to end: it ends as soon as it runs.
    bool isFenshuHurried = false;

private:
    void fillWon(int staminaReward);
    void fillLost(int failKind);
    void fillLines(int satisfied, int unsatisfied);
    void showChestHint();
    void starArrived(int n);
    void startCountUp();
    void unlockChest();
    // Scale 0.1, shown, the count-up held while it grows to 1.3 and settles at 1.0.
    void popIn(engine::ui::Widget* widget);
    void startVipBonus();
    // A tap on the pop-up: the count-up ends now, or as soon as it starts.
    void hurry(engine::Ref* sender, engine::ui::Widget::TouchEventType touchType);
    // Every line, the total and the VIP bonus at their final values, then the finish.
    void endCountUpNow();
    void finishCountUp();
    void showEndButtons();
    // The purse's hidden part from what the count-up counted and whether the chest opened.
    void countCoins(int counted);
    // The chest's coins join the purse (the chest opens, or the result ends without it).
    void showChestCoins();
    // The coins among the chest's rows, as the win stored them.
    int coinsOfChest() const;
    // The chest's prize icon i for the prize count: "Image_prizewenli_<i>" for three,
    // "Image_erzuobiao<i>" for two, the centre one "Image_erzuobiao2" for one.
    engine::ui::Widget* prizeIcon(int i) const;
    // prizes and prizeCount from the rows drawn; a row that gives nothing is left out.
    void gatherPrizes();
    static void grantPrize(const Prize& prize, int amount);
    void collect();
    void collectDouble();
    void endBaoxiang();
    void closeTo(engine::ui::Widget* button, bool replay);
    // A count label line that finished: its final text and tag, then its flight.
    void endLine(engine::ui::Widget* line, const std::string& text, int tag);
    // The lines' copies on their way into the total; children of the pop-up.
    std::vector<engine::ui::Widget*> flights;

    // The named widget; null, logged, when the layout lacks it.
    engine::ui::Widget* seek(const std::string& name) const;
    void setShown(const std::string& name, bool shown) const;
    void setText(const std::string& name, const std::string& text) const;
    static void setLabel(engine::ui::Widget* widget, const std::string& text);
    engine::ui::Widget* bindButton(const std::string& name);
};
