#pragma once

#include "game/StandInScreen.h"

// Stand-in for the value packs until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class ChaoZhiTaoCan : public StandInScreen {
public:
    static ChaoZhiTaoCan* create();

    bool init() override;
};
