#pragma once

#include "game/StandInScreen.h"

// Stand-in for the daily sign-in calendar until the screen is built: a titled panel with
// a close button that records what the root layer asks of it.
class QianDaoLayer : public StandInScreen {
public:
    static QianDaoLayer* create();

    bool init() override;
};
