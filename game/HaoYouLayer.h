#pragma once

#include "game/StandInScreen.h"

// Stand-in for the friends list until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class HaoYouLayer : public StandInScreen {
public:
    static HaoYouLayer* create();

    bool init() override;

    // Opens the add-a-friend panel; from the mail box's invite, closing it closes the list too.
    void showAddPanel(bool fromMail);
};
