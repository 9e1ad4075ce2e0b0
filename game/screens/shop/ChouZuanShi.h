#pragma once

#include <array>
#include <vector>

#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
namespace ui {
class TextAtlas;
} // namespace ui
} // namespace engine
class SXml;

// The diamond slot machine: five draws a day, each with its stake and prize list in
// "xml/chouzuanshi.xml". The server draws the prize and books it with the stake; the
// reply's booking is stored as it is, five reels spin and stop on the prize's digits, and
// the diamond counter counts up to the new balance. Lamps blink around it.
class ChouZuanShi : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_chouzuanshi.ExportJson";
    static constexpr const char* kTable = "xml/chouzuanshi.xml";
    static constexpr const char* kPath = "caipu/chouzuanshi.lua";
    static constexpr int kLayoutTag = 1;
    static constexpr int kDraws = 5;
    static constexpr int kReels = 5;
    static constexpr int kRedLamps = 21;
    static constexpr int kWhiteLamps = 6;
    static constexpr int kIdle = 10;
    static constexpr int kSpinning = 4;

    struct MyNumStruct {
        engine::ui::Widget* panel = nullptr;
        engine::ui::TextAtlas* first = nullptr;  // "AtlasLabel_num1", shows the result
        engine::ui::TextAtlas* second = nullptr; // "AtlasLabel_num2"
        float speed = 1.0f;
        int turns = 0;
        int turnLimit = 0;
        int target = 0;
        bool stopped = false;
    };

    static ChouZuanShi* create();

    bool init() override;
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void initLaohuji();
    void refreshXiaohao();
    void updateDeng(float dt);
    void HttpResponseChoujiang(NetState state, engine::__String* text);
    // Spins the reels to the drawn prize (stored with its stake already).
    void choujiang();
    void resetNum();
    void zhuangdong(float dt);
    void zengjiaZuanshi(float dt);

    // The reel digits of a prize, reel 1 first.
    static std::array<int, kReels> reelDigits(int prize);

    engine::ui::Widget* getLayoutRoot() const { return _root; }
    int getPrize() const { return _prize; }
    int getLampMode() const { return _lampMode; }
    const std::array<MyNumStruct, kReels>& getReels() const { return _reels; }

private:
    // The diamonds the draw of that number costs (row min(max(draws, 1), 5));
    // SXml::kNoPrice, logged, when the table gives none.
    int drawPrice(int draws) const;
    void setButtonsLive(bool live);
    void showDiamonds(int value);
    void onReelStopped(engine::Node* label);

    engine::ui::Widget* _hint = nullptr; // "Image_tishi"
    engine::ui::Widget* _root = nullptr; // a child
    engine::ui::Widget* _redPanel = nullptr;
    engine::ui::Widget* _left = nullptr;
    engine::ui::Widget* _right = nullptr;
    engine::ui::Widget* _top1 = nullptr;
    engine::ui::Widget* _top2 = nullptr;
    std::vector<engine::ui::Widget*> _redLamps;
    std::vector<engine::ui::Widget*> _whiteLamps;
    std::array<MyNumStruct, kReels> _reels{};
    SXml* _table = nullptr; // owned by the table cache
    std::array<int, kDraws> _minimum{};
    int _lampIndex = 0;
    int _lampDirection = 0;
    int _frame = 0;
    int _lampMode = kIdle;
    float _spinTimer = 0.0f;
    int _prize = 0;
    float _countTimer = 0.0f;
    // The diamonds shown before the prize, which the count-up adds to; -1 when no
    // count-up is due.
    int _shownBefore = -1;
    bool _drawing = false;      // a draw request is out
    Liveness _liveness;
};
