#pragma once

#include "game/StandInScreen.h"

// Stand-in for the activities hub until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class HuodongLayer : public StandInScreen {
public:
    static HuodongLayer* create();

    bool init() override;
};
