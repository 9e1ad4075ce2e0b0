#pragma once

#include "engine/widgets/Widget.h"
#include "game/StandInScreen.h"

// Stand-in for the ingredient garden until the screen is built: a titled panel with a
// close button that records what the root layer asks of it.
class ZhuangYuanLayer : public StandInScreen {
public:
    static ZhuangYuanLayer* create();

    bool init() override;
    void refreshShouCai();
    // Collects everything grown; an upgrade button's press (told apart by name).
    void shouji();
    void shengjiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    int refreshes() const { return _refreshes; }

private:
    int _refreshes = 0;
};
