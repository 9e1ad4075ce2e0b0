#pragma once

#include "game/StandInScreen.h"

// Stand-in for the daily top-up rewards until the screen is built: a titled panel with a
// close button that records what the root layer asks of it.
class EverydayPay : public StandInScreen {
public:
    static EverydayPay* create();

    bool init() override;
};
