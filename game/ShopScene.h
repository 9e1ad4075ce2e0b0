#pragma once

#include "game/StandInScreen.h"

// Stand-in for the shop with the VIP privileges until the screen is built: a titled
// panel with a close button that records what the root layer asks of it.
class ShopScene : public StandInScreen {
public:
    static ShopScene* create();

    bool init() override;
};
