#pragma once

#include "game/StandInScreen.h"

// Stand-in for the coin shortage pop-up until the screen is built: a titled panel with a
// close button that records what the root layer asks of it.
class JingBibuzu : public StandInScreen {
public:
    static JingBibuzu* create();

    bool init() override;
    void showTiShi();
};
