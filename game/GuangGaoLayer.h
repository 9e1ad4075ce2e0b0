#pragma once

#include "game/StandInScreen.h"

// Stand-in for the promotion pop-up until the screen is built: a titled panel with a
// close button that records what the root layer asks of it.
class GuangGaoLayer : public StandInScreen {
public:
    static GuangGaoLayer* create();

    bool init() override;
    void initLayer(int page);
};
