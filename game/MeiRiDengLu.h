#pragma once

#include "game/StandInScreen.h"

// Stand-in for the seven-day login rewards until the screen is built: a titled panel
// with a close button that records what the root layer asks of it.
class MeiRiDengLu : public StandInScreen {
public:
    static MeiRiDengLu* create();

    bool init() override;
};
