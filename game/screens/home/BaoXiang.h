#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/core/Vector.h"
#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace editor {
class Armature;
} // namespace editor

namespace engine {
class Node;
class Ref;
class __String;
} // namespace engine

class NetReply;
class ReplyObject;
class SXml;

// The treasure chest pop-up: an ingredient chest (two or three food materials or coins a
// draw) and a decoration chest (one decoration, or eleven in a ten-draw, each a number of
// days of use). The server decides every draw and keeps the free-draw timers; the screen
// shows their state every frame, sends the draw, opens the chest on the reply and lets the
// player collect the prizes or double them for a few diamonds. A strip of the best
// decorations turns below the chests.
//
// Guide 10010 finds the layer by its name, searches rootWidget by widget name and calls
// menuCallBack itself; those names are a contract.
//
// Files: BaoXiang.cpp (the screen, its buttons, the strip), BaoXiangDraws.cpp (free-draw
// state and the server exchange), BaoXiangShicai.cpp (the ingredient chest),
// BaoXiangZhuangshi.cpp (the decoration chest).
class BaoXiang : public MenuLayer {
public:
    static constexpr const char* kLayerName = "baoxiang_layer";
    static constexpr const char* kLayoutFile = "SavlenUI_baoxiang.ExportJson";
    static constexpr const char* kArmatureFile = "animation/dbaoxiang.ExportJson";
    static constexpr const char* kDrawPath = "caipu/mianfeichoujiang.lua";
    static constexpr int kFromLevel = 10;
    static constexpr int kMaxPrizes = 11;
    static constexpr int kPreviewCards = 6;
    static constexpr int kIngredientSlots = 5;
    static constexpr int kCoinPrize = 209;
    static constexpr int kPremiumQuality = 4;
    static constexpr float kStripSeconds = 3.0f;
    // Prices of the draws and of doubling their prizes, in diamonds.
    static constexpr int kShicaiPrice = 16;
    static constexpr int kDanchouPrice = 68;
    static constexpr int kShilianPrice = 650;
    static constexpr int kShicaiDouble = 8;
    static constexpr int kDanchouDouble = 50;
    static constexpr int kShilianDouble = 500;

    // The draw operations ("caozuo") of the server path.
    enum Caozuo {
        kFreeShicai = 1,
        kFreeDanchou = 2,
        kPaidShicai = 3,
        kPaidDanchou = 4,
        kShilian = 5,
    };

    // One entry of the preview strip: a decoration of quality 4 or more.
    struct xyzhuangshiData {
        int id = 0;
        int type = 0;
        int pinzhi = 0;
        std::string mingcheng;
        std::string tubiao;
    };

    static BaoXiang* create();

    BaoXiang();
    ~BaoXiang() override;

    bool init() override;
    void initLayer();

    // Every button, the presentation overlay and the prize cards; acts on ENDED.
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // One turn of the preview strip (every 3.0 s).
    void updataPrize(float dt);
    // The diamonds, the free-draw texts and marks, the ten-draw counter (every frame).
    void updateMianfei(float dt);
    void onChoujiangResponse(NetState state, engine::__String* text);

    // The ingredient chest opens on "Panel_zedang0".
    void KaiQiBaoXiangSC();
    // The decoration chest opens on panel: one card when count is below 2, else eleven.
    void KaiQiBaoXiangZS(int count, engine::Node* panel);
    void showDanchouPrize();
    void onDanchouCardArrived(engine::Node* card, int quality);
    // Card k (1 to 11) of the ten-draw; 12 ends the reveal.
    void showShilianPrize(int k);
    void onShilianCardArrived(engine::Node* card, int quality);
    // The spinning presentation of prize k; mode 0 ends in the single draw's buttons,
    // mode 1 goes on with the ten-draw's reveal.
    void zhanshiprize(int k, int mode);
    void afterZhanshi(int mode);

    // What the guide and the tests read.
    engine::ui::Widget* getRootWidget() const { return rootWidget; }
    const std::array<int, kMaxPrizes>& getPrizeIds() const { return prizeIds; }
    int getPrizeCount() const { return prizeCount; }
    const engine::Vector<engine::ui::Widget*>& getPrizeCards() const { return prizeCards; }
    const std::vector<engine::ui::Widget*>& getPreviewCards() const { return bxzsCards; }
    const std::vector<xyzhuangshiData>& getPreviewList() const { return xyzhuangshiList; }
    bool isScMianfei() const { return scMianfei; }
    bool isZsMianfei() const { return zsMianfei; }
    bool isZhanshiReady() const { return zhanshiReady; }
    editor::Armature* getScArmature() const { return scArmature; }

private:
    // BaoXiang.cpp
    void loadPreviewList();
    void buildPreviewCard(int slot, int entry);
    void showPreviewEntry(engine::ui::Widget* card, const xyzhuangshiData& entry) const;
    void turnPreviewCard(engine::ui::Widget* card, int i);
    void onPreviewArrived(engine::Node* card);
    void close();
    bool resultShowing() const;
    // BaoXiangDraws.cpp
    void drawShicai();
    void drawDanchou();
    void drawShilian();
    // True when the player has price diamonds; otherwise the shortage pop-up opens.
    bool canPay(int price) const;
    void sendDraw(int caozuo);
    void readPrizes(const NetReply& reply, int caozuo);
    void openAfterReply(const ReplyObject& answer, int caozuo, int status, const std::string& message);
    void openDecorationPanel(engine::ui::Widget* panel, const char* collect, const char* twice);
    // Stores what the server booked with the draw (price, 0 for a free draw, and the
    // prizes); false (told) when the reply booked nothing or the store dropped it:
    // nothing opens then.
    bool storeDraw(const ReplyObject& answer, int caozuo, int price);
    // One share of the prizes of the last draw, each shown prize once: the double's.
    void grantShare() const;
    // BaoXiangShicai.cpp
    // The checks every collect shares and a double's price and second share, stored
    // together: false when it must not go on.
    bool beginCollect(engine::ui::Widget* panel, bool twice, int price, const char* collectName, const char* twiceName);
    void collectShicai(bool twice);
    void grantShicai(int row, int amount) const;
    // BaoXiangZhuangshi.cpp
    // A decoration prize's row, or false (logged) when it is unknown or not a decoration.
    bool readZsPrize(int k, int& zsid, int& maxtime, int& quality) const;
    engine::ui::Widget* buildCard(int k, const char* name);
    void closePresentation();
    void collectDanchou(bool twice);
    void collectShilian(bool twice);
    // The storehouse icon pulses after delay seconds, then panel and icon hide.
    void pulseStore(engine::ui::Widget* store, engine::ui::Widget* panel, float delay, bool advanceGuide);
    void sparkleAt(engine::Node* card);

    // Widgets of the layout.
    engine::ui::Widget* seek(const std::string& name) const;
    engine::ui::Widget* seekIn(engine::ui::Widget* parent, const std::string& name) const;
    void setShown(engine::ui::Widget* parent, const std::string& name, bool shown) const;
    // The draw buttons (and their prices) hide while a draw's prizes are on show: the
    // result's dimmed backdrop would let them show through between its own buttons.
    void showDrawButtons(bool shown) const;
    // A result's free and paid collects, shown with their entrance; they wait as paid
    // buttons do (PaidButton), as they come where a finger may still tap the draws.
    void enterCollects(engine::ui::Widget* panel, const char* collect, const char* twice) const;
    static void setLabel(engine::ui::Widget* widget, const std::string& text);
    void listen(engine::ui::Widget* widget);
    static std::string word(const char* key);
    static void prompt(const std::string& text);

    editor::Armature* scArmature = nullptr;       // a child of "Panel_zedang0"
    editor::Armature* shilianArmature = nullptr;  // a child of "Panel_zedang2"
    editor::Armature* danchouArmature = nullptr;  // a child of "Panel_zedang1"
    std::array<int, kMaxPrizes> prizeIds{};
    SXml* prizeTable = nullptr;                   // owned by the table cache
    SXml* prizeZsTable = nullptr;                 // owned by the table cache
    SXml* zhuangshiTable = nullptr;               // owned by the table cache
    int prizeCount = 0;
    engine::ui::Widget* rootWidget = nullptr;     // a child
    std::array<engine::Vec2, 7> bxzsPos{};
    std::array<engine::Vec2, kIngredientSlots> shicaiPos{};
    std::array<engine::Vec2, kMaxPrizes + 1> sljpPos{};
    std::vector<xyzhuangshiData> xyzhuangshiList;
    int nextZhuangshi = 0;
    std::vector<engine::ui::Widget*> bxzsCards;   // in "Panel_bxzs"
    // Templates (never shown, never changed) and panels, all in rootWidget's tree.
    engine::ui::Widget* bxzsxh1 = nullptr;
    engine::ui::Widget* bxzsxh2 = nullptr;
    engine::ui::Widget* ptg01 = nullptr;
    engine::ui::Widget* gjg02 = nullptr;
    engine::ui::Widget* shicai = nullptr;
    engine::ui::Widget* panelBxzs = nullptr;
    engine::ui::Widget* panelBxc02 = nullptr;
    engine::ui::Widget* panelZedang0 = nullptr;
    engine::ui::Widget* panelZedang1 = nullptr;
    engine::ui::Widget* panelZedang2 = nullptr;
    engine::ui::Widget* panelXyprize = nullptr;
    engine::ui::Widget* imageXyprize = nullptr;
    bool zhanshiReady = false;
    engine::ui::Widget* zhanshiCard = nullptr;    // a card of a result panel
    engine::Vector<engine::ui::Widget*> prizeCards; // kept: a collected card leaves its panel
    bool scMianfei = false;
    bool zsMianfei = false;
    // The prize number (from 1) of each card of prizeCards.
    std::vector<int> cardPrizes;
    // The panel's prizes were collected or doubled: a second press does nothing.
    bool collected = false;
    // The draw whose prizes are on show (a Caozuo), 0 before the first.
    int shownDraw = 0;
    Liveness _liveness; // a draw's reply after the screen closed is dropped
};
