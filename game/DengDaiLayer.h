#pragma once

#include "game/StandInScreen.h"

// Stand-in for the waiting overlay until it is built: a dim full-window layer that takes
// every touch while a server request runs.
class DengDaiLayer : public StandInScreen {
public:
    static DengDaiLayer* create();

    bool init() override;
    // Leaves the root layer.
    void removeLayer();
};
