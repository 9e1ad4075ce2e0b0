#pragma once

#include "game/StandInScreen.h"

// Stand-in for the upgrade screen until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class ShengJi : public StandInScreen {
public:
    static ShengJi* create();

    bool init() override;
};
