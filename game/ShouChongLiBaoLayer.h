#pragma once

#include "game/StandInScreen.h"

// Stand-in for the first top-up gift and diamond-shortage pop-up until the screen is
// built: a titled panel with a close button that records what the root layer asks of it.
class ShouChongLiBaoLayer : public StandInScreen {
public:
    static ShouChongLiBaoLayer* create();

    bool init() override;
    void setLayer(int kind, int arg);
    void showTiShi(int kind);
};
