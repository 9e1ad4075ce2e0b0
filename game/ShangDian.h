#pragma once

#include "game/StandInScreen.h"

// Stand-in for the item shop until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class ShangDian : public StandInScreen {
public:
    static ShangDian* create();

    bool init() override;
    void setPage(int page);
    // Opens on the purchase panel of that shop row.
    void showGouMai(int row);
};
