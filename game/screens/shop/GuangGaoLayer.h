#pragma once

#include <string>
#include <vector>

#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
} // namespace engine

// One row of "xml/guanggao.xml": a promotion, the rule that says whether it applies to
// this player (type, with beizhu as its argument) and its order (lower youxianji first).
struct guanggaoData {
    int id = 0;
    std::string name;
    int youxianji = 0;
    int type = 0;
    std::string beizhu;
};

// The promotion pop-up. Daily mode, after the main menu of an online start: the server
// says whether a new day's sequence begins, the table says which promotions apply, and
// up to three panels follow one another; later starts of the same day show the next
// three. Pack mode, from the upgrade screen: one panel of furnishings that leads to the
// treasure chests. The pop-up closes whenever it has nothing to show.
class GuangGaoLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_tjzs01.ExportJson";
    static constexpr int kLayoutTag = 1;
    static constexpr int kPanels = 9;
    static constexpr int kBatch = 3;
    static constexpr const char* kPath = "caipu/guanggao.lua";
    static constexpr const char* kBatchKey = "xsggdjb";

    static GuangGaoLayer* create();

    bool init() override;
    void onEnter() override;
    // Daily mode (true) or pack mode; called once, right after create.
    void initLayer(bool daily);
    void onGuangGaoResponse(NetState state, engine::__String* text);
    // Shows the panel of that promotion; false when the id has none.
    bool showPanel(int id);
    void showNext();
    void zhidaoleCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Whether a row applies, for the reply's date and new-player days.
    static bool applies(const guanggaoData& row, int month, int day);
    // The rows that apply, stable-sorted by youxianji.
    static std::vector<guanggaoData> batchOf(const std::vector<guanggaoData>& rows, int month, int day);

    const std::vector<guanggaoData>& getBatch() const { return _batch; }
    engine::ui::Widget* getPanel(int k) const;
    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    void readTable();
    void close();
    void showFirst(int status);

    engine::ui::Widget* _root = nullptr; // a child
    std::vector<engine::ui::Widget*> _panels; // "Panel_ggy_0" .. "Panel_ggy_8", children of _root
    std::vector<guanggaoData> _rows;
    std::vector<guanggaoData> _batch;
    int _shown = 0;
    int _storedBatch = 0;
    Liveness _liveness; // the reply after the pop-up went is dropped
};
