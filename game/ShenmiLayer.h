#pragma once

#include "game/StandInScreen.h"

// Stand-in for the mystery market until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class ShenmiLayer : public StandInScreen {
public:
    static ShenmiLayer* create();

    bool init() override;
};
