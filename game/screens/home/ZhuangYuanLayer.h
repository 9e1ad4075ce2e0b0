#pragma once

#include <string>
#include <vector>

#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace editor {
class Armature;
} // namespace editor

namespace engine {
class Ref;
class __String;
} // namespace engine

class ReplyObject;

// The ingredient garden pop-up: the open food materials (ids 3 to 12, each from a level
// of "xml/shoucaikaiqi.xml") growing by themselves, with their bar, countdown and count;
// one button collects everything grown through the server and flies it into the chest;
// the upgrade panel buys more capacity or more speed. The root layer's clock grows the
// records and calls refreshShouCai once a second while the garden is open.
//
// Guides 10002 and 10006 drive the widgets by name ("Button_sjsj01", "Button_sjsj02",
// "Button_guanbi", "Panel_86", "Panel_scsj01", "Panel_scsj02", "Image_306",
// "Button_scshengji", "Button_sdshengji") and call shouji and shengjiCallBack
// themselves: those names are a contract.
//
// Files: ZhuangYuanLayer.cpp (the screen, its rows, the upgrade panel, the buttons),
// ZhuangYuanLayerNet.cpp (the two requests, their replies and the collect flights).
class ZhuangYuanLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_shouji.ExportJson";
    static constexpr const char* kChestFile = "animation/dbaoxiang.ExportJson";
    static constexpr const char* kCollectPath = "caipu/cailiaoshouji.lua";
    static constexpr const char* kUpgradePath = "caipu/zhuangyuanshengji.lua";
    static constexpr int kFirstMaterial = 3;
    static constexpr int kLastMaterial = 12;
    static constexpr int kRows = 10;
    static constexpr int kTopLevel = 15;
    // The upgrade panel opens from this highest unlocked level.
    static constexpr int kUpgradeFromLevel = 6;

    static ZhuangYuanLayer* create();

    ZhuangYuanLayer();
    ~ZhuangYuanLayer() override;

    bool init() override;
    void onEnter() override;
    // The money labels, every frame.
    void update(float dt) override;

    // The material rows; also once a second from the root layer's clock.
    void refreshShouCai();
    void refreshShengji();
    // The main panel's buttons; ENDED only, told apart by name.
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The upgrade panel's buttons; guide 10006 calls it with a button and ENDED.
    void shengjiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Collects everything grown; guide 10002 calls it. False when nothing has grown
    // (the player is told so and nothing is asked of the server).
    bool shouji();
    // Whether an open material has a unit grown to collect.
    bool hasGrown() const;
    void HttpResponseShouji(NetState state, engine::__String* text);
    void HttpResponseShengji(NetState state, engine::__String* text);
    // Counts one finished flight (or one open row with nothing collected).
    void shoujiWancheng();

    // What the guides and the tests read.
    engine::ui::Widget* getRootWidget() const { return rootWidget; }
    const std::vector<int>& getOpenMaterials() const { return openMaterials; }
    editor::Armature* getChest() const { return chest; }
    int getFinishedFlights() const { return finishedFlights; }

private:
    // ZhuangYuanLayer.cpp
    void popIn();
    void rebuildOpenMaterials();
    void refreshRow(engine::ui::Widget* row, int id) const;
    void refreshHalf(engine::ui::Widget* half, int level, int total, int gain, int jinbi, int zuanshi) const;
    void close();
    void listen(engine::ui::Widget* widget);
    void listenShengji(engine::ui::Widget* widget);
    engine::ui::Widget* seek(const std::string& name) const;
    engine::ui::Widget* seekIn(engine::ui::Widget* parent, const std::string& name) const;
    engine::ui::Widget* row(int n) const;
    static void setLabel(engine::ui::Widget* widget, const std::string& text);
    static void prompt(const char* key);
    // ZhuangYuanLayerNet.cpp
    void upgrade(int sjtype, int level, int jinbi, int zuanshi);
    void applyUpgrade(int status, const ReplyObject& answer);
    void flyFrom(engine::ui::Widget* row, int flights);
    static void advanceGuide(bool collect);

    engine::ui::Widget* rootWidget = nullptr;   // a child of the layer
    int finishedFlights = 0;
    std::vector<int> openMaterials;
    editor::Armature* chest = nullptr;          // a child of rootWidget
    Liveness _liveness;                         // replies after the garden closed are dropped
};
