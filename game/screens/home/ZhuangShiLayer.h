#pragma once

#include <vector>

#include "engine/widgets/Widget.h"
#include "game/screens/home/CangKuCells.h"
#include "game/core/MenuLayer.h"
#include "game/player/UserDataRecords.h"

// The decoration picker of the upgrade screen: the storehouse's layout fixed on its
// decoration page and filtered to one slot's unexpired decorations; a check box places one
// in the slot or takes it out. It sells nothing. The upgrade screen reads isEmpty right
// after setPage to send the player elsewhere when there is nothing to pick.
class ZhuangShiLayer : public MenuLayer {
public:
    static constexpr const char* kName = "zhuangshilayer";
    static constexpr int kDecorationPage = 2;

    static ZhuangShiLayer* create();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    void setPage(int page, int slotType);
    void initZhuangshi(int slotType);
    void initShicai();

    void zhuangbeiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void itemCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    bool isEmpty() const { return empty; }
    int getPage() const { return page; }
    engine::ui::Widget* getLayoutRoot() const { return layoutRoot; }
    const std::vector<zhuangshiData>& getListed() const { return listed; }
    const std::vector<engine::ui::Widget*>& getZhuangshiCells() const { return zhuangshiCells; }

private:
    engine::ui::Widget* widget(const std::string& name) const;
    // A touch callback that runs the member handler on this screen.
    engine::ui::Widget::TouchEventCallback touch(void (ZhuangShiLayer::*handler)(engine::Ref*, engine::ui::Widget::TouchEventType));

    engine::ui::Widget* layoutRoot = nullptr;
    std::vector<zhuangshiData> listed;
    bool empty = true;
    int page = 0;
    std::vector<engine::ui::Widget*> zhuangshiCells;
    CangKuGrid shicaiGrid;
    CangKuGrid zhuangshiGrid;
};
