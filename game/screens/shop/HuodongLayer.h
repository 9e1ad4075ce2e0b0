#pragma once

#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

// The activities hub: six tiles that each open one activity pop-up through the root
// layer and close the hub. Their red dots are the root layer's activity flags of the
// moment the hub is built.
class HuodongLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_jchd.ExportJson";
    static constexpr int kLayoutTag = 1;
    static constexpr int kTiles = 6;

    static HuodongLayer* create();

    bool init() override;
    void updateHongdian();
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    engine::ui::Widget* _root = nullptr; // a child
};
