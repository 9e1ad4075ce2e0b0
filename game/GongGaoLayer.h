#pragma once

#include "game/StandInScreen.h"

// Stand-in for the announcement until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class GongGaoLayer : public StandInScreen {
public:
    static GongGaoLayer* create();

    bool init() override;
};
