#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

class SXml;

namespace editor {
class Armature;
} // namespace editor

// One furnishing of the upgrade screen: its "xml/daoju.xml" row, its level and what the
// next level costs, read from the furnishing's level table.
struct ShengJiData {
    int index = 0;
    std::string name;
    std::string image;
    std::string miaoshu;
    std::string miaoshu1;
    std::string xianshi;
    int level = 0;
    int jinbi = 0;
    int shijian = 0;
    int zuanshi = 0;
    int tupian = 0;
    int maxBaifenbi = 0;
    int baifenbi = 0;
    int nextBaifenbi = 0;
};

// The upgrade screen: the restaurant's fourteen furnishings as a board of cards. A tap on
// a card's picture expands it (level, stars, price, upgrade and finish-now buttons).
// An upgrade is bought with coins and runs on the device clock ("shengji_index_%d",
// "shengji_kaishi_%d", "shengji_time_%d"), so it goes on while the screen or the game is
// closed; the screen counts it down every second, or finishes it at once for diamonds,
// then raises the level with an animation and the info panel.
//
// A card's detail panel shows one furnishing's effect bars; the four decoration slots show
// the decoration placed there, changed in the decoration picker.
class ShengJi : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_djsj.ExportJson";
    // Resumes a visible level, has it redraw its furnishings, and leaves (the furnishing
    // pack's way to the chests closes the screen too).
    void close();
    static constexpr const char* kDaojuTable = "xml/daoju.xml";
    static constexpr int kKinds = 14;
    static constexpr int kSlots = 20;
    static constexpr int kMaxLevel = 20;
    static constexpr int kRootTag = 123;
    static constexpr int kAdvanceTag = 100;
    static constexpr int kFinishTag = 200;
    static constexpr int kDecorationTag = 300;
    static constexpr int kTips = 8;
    static constexpr uint8_t kDimmed = 80;
    static constexpr uint8_t kPicked = 178;
    static constexpr float kMoneySeconds = 0.3f;
    static constexpr float kTickSeconds = 1.0f;
    // What a free upgrade shows instead of a coin and "0", where the guides' badge goes.
    static constexpr const char* kFreeBadgeName = "Image_mianfei";
    static constexpr const char* kFreeBadgePicture = "shengji2/mf01.png";
    static constexpr float kFreeBadgeShift = 15.0f;

    static ShengJi* create();

    bool init() override;
    void onEnter() override;

    void initShengJiData();
    void updateAllDaoJu();
    void updateDaoJu(int index, SXml* daojuTable);
    void showXiaoDaoJu();

    void daojuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void shengjiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void panelCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Opens the detail panel of the sender's kind.
    virtual void xiangqingCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Opens the decoration picker on a kind's slot; with nothing to pick, the pack
    // promotion (from the tapped button) and the "meiyouzhuangshi" prompt.
    virtual void changeDecoration(int index, engine::Node* from = nullptr);
    // Fills the detail panel for a kind; -1 refreshes the kind shown last (none: nothing).
    void showXiangQing(int index);

    void updateMoney(float dt);
    void updateShengJi(float dt);

    // Timed upgrades.
    void beginShengJi(int index);
    void showShengJiZhong(int index);
    void updateShengJiTime(int index);
    void showShengJiXinXi();

    // Kind index (1..14) of a kind name, 0 for none.
    int kindIndex(const std::string& name) const;
    const std::vector<std::string>& getKindNames() const { return kindNames; }
    const std::vector<ShengJiData>& getShengJiDatas() const { return shengJiDatas; }
    // The record of kind index (1..14); null outside.
    const ShengJiData* data(int index) const;
    engine::ui::Widget* getLayoutRoot() const { return layoutRoot; }
    // "Panel_<kind>" of kind index; null outside.
    engine::ui::Widget* kindPanel(int index) const;
    int getShengjiZhong(int index) const;
    int getShengyuShijian(int index) const;
    bool isXinxiShown() const { return xinxiShown; }
    int getLastIndex() const { return lastIndex; }
    int getWenziIndex() const { return wenziIndex; }
    int getXiangqingIndex() const { return xiangqingIndex; }

    // The upgrade time of a level-table duration for a VIP level: shortened by that
    // level's "viptq_4" percent.
    static int vipShijian(int shijian, int vipLevel);
    // The furnishing's picture of its stage: "daojushengji/<image>0<stage + 1>_b.png".
    static std::string stagePicture(const std::string& image, int stage);
    // What a card shows of the stage: the stage picture, or for a chair the whole chair
    // ("daojushengji/yizi0<stage + 1>_card.png").
    static std::string cardStagePicture(const std::string& image, int stage);
    // The elapsed share of an upgrade of duration seconds with remaining left, 0 to 100.
    static int progressPercent(int duration, int remaining);
    // The decoration slot of a kind name, 0 for a kind without one.
    static int decorationSlot(const std::string& kind);
    // One effect row of the detail panel: its number and its two bars (front: now, back:
    // after the next level), in percent.
    struct EffectRow {
        std::string number;
        int front = 0;
        int back = 0;
    };
    // The row from the level table's percents (no value) or from a "xianshi" value times
    // the placed decoration's quality; its number reads "now→next%" (the next level, or a
    // decoration one star better), "now%" at the top.
    static EffectRow effectRow(const ShengJiData& record, int jiacheng, const int* value);
    // The "xianshi" values: the numbers between ';', empty pieces skipped.
    static std::vector<int> xianshiValues(const std::string& xianshi);
    // "Image_xiangqing_0", the detail panel's board.
    engine::ui::Widget* detailBoard() const;
    // The "xml/words.xml" text of a key, "" when there is none.
    static std::string word(const std::string& key);
    // The text with its first "%d" replaced by the number.
    static std::string withNumber(std::string text, int number);

protected:
    engine::ui::Widget* layoutRoot = nullptr; // a child, tag 123
    std::vector<std::string> kindNames;
    std::vector<ShengJiData> shengJiDatas;
    int xiangqingIndex = -1;
    int wenziIndex = 1;
    std::array<int, kSlots> shengjiZhong{};
    std::array<int, kSlots> shengyuShijian{};
    bool xinxiShown = false;
    int lastIndex = 0;
    int oldBaifenbi = 0;

private:
    void bindKind(int index);
    void bindDetail();
    void startTips();
    void nextTip();
    void startUpgrade(int index);
    void finishNow(int index);
    // The detail panel's parts (ShengJiDetail.cpp); they act only while it is kind index's.
    bool detailShows(int index) const { return index == xiangqingIndex; }
    void clearDetailStars() const;
    void showDetailPrice(const ShengJiData& record) const;
    void showDetailKind(int index, int stage) const;
    void showDetailStars(int count) const;
    void showDetailRunning(int index, bool running) const;
    void showDetailTime(const std::string& text, int percent) const;
    void playDetailCompletion(int index);
    void fillEffectRow(engine::ui::Widget* row, const EffectRow& values, bool numberShown) const;
    void updateDecorationClock() const;
    // The card's picture widgets (one, or the belt's eight pieces).
    std::vector<engine::ui::Widget*> cardPictures(int index) const;
    void setCardPicture(int index, const std::string& file) const;
    void setCardOpacity(int index, uint8_t opacity) const;
    void setCardTouch(int index, bool touchable) const;
    void showStars(int index, int count) const;
    bool locked(int index) const;
    // Opacity of a card at rest: a furnishing not bought yet is dimmed, unless a
    // decoration stands in its slot.
    uint8_t restingOpacity(int index) const;
    // Seconds left of kind index's stored upgrade at the device clock's now, at most its
    // duration.
    int storedRemaining(int index) const;
    // The card's countdown parts after the stored state of its upgrade.
    void refreshRunning(int index);
    void dueUpgrade(int index);
    void lightMenuBadge() const;
    void playCompletion(int index);
    void completionEnded(editor::Armature* armature);
    engine::ui::Widget* child(engine::ui::Widget* parent, const std::string& name) const;
    engine::ui::Widget* seek(engine::ui::Widget* under, const std::string& name) const;
    engine::ui::Widget* widget(const std::string& name) const;
    void show(engine::ui::Widget* widget, bool shown) const;
    void setText(engine::ui::Widget* widget, const std::string& text) const;
    // A price: its coin or diamond and the number; a free one shows the free badge in
    // their place, and a price the tables lack (below 0) shows nothing.
    void showPrice(engine::ui::Widget* money, engine::ui::Widget* price, int amount) const;
    // The free badge beside the price label (made on first use).
    void showFreeBadge(engine::ui::Widget* price, bool shown) const;

    // A due upgrade was handed to the running guide already (once per due upgrade).
    std::array<bool, kSlots> guideTold{};
    // Kind whose card is expanded, 0 for none.
    int expanded = 0;
};
