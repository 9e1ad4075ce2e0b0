#pragma once

#include "game/StandInScreen.h"

// Stand-in for the blessing tree until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class ZhuFuShu : public StandInScreen {
public:
    static ZhuFuShu* create();

    bool init() override;
};
