#pragma once

#include "game/StandInScreen.h"

// Stand-in for the ingredient garden until the screen is built: a titled panel with a
// close button that records what the root layer asks of it.
class ZhuangYuanLayer : public StandInScreen {
public:
    static ZhuangYuanLayer* create();

    bool init() override;
    void refreshShouCai();

    int refreshes() const { return _refreshes; }

private:
    int _refreshes = 0;
};
