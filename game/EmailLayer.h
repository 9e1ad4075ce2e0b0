#pragma once

#include "game/StandInScreen.h"

// Stand-in for the mail box until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class EmailLayer : public StandInScreen {
public:
    static EmailLayer* create();

    bool init() override;
    // The tab the mail box opens on (2: free stamina).
    void setPage(int page);
};
