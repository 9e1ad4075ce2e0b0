#pragma once

#include "game/StandInScreen.h"

// Stand-in for the diamond slot machine until the screen is built: a titled panel with a
// close button that records what the root layer asks of it.
class ChouZuanShi : public StandInScreen {
public:
    static ChouZuanShi* create();

    bool init() override;
};
