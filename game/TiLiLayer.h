#pragma once

#include "game/StandInScreen.h"

// Stand-in for the stamina shortage pop-up until the screen is built: a titled panel
// with a close button that records what the root layer asks of it.
class TiLiLayer : public StandInScreen {
public:
    static TiLiLayer* create();

    bool init() override;
};
