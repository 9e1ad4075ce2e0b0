#pragma once

#include "game/StandInScreen.h"

// Stand-in for the recipe and customer book until the screen is built: a titled panel
// with a close button that records what the root layer asks of it.
class ShiPuLayer : public StandInScreen {
public:
    static ShiPuLayer* create();

    bool init() override;
    void openShiPu();
    void setPage(int page);
};
