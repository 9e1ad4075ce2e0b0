#pragma once

#include "game/StandInScreen.h"

// Stand-in for the main menu until it is built: buttons under the real screen's widget
// names that open the other screens, the badges the game clock sets and the stamina
// countdown label. The root layer names it "GameMenu".
class GameMenu : public StandInScreen {
public:
    static GameMenu* create();

    bool init() override;

private:
    engine::Node* button(const char* name) const;
    // A button that may carry a badge "Image_th01" (inside holder when one is named).
    void addMenuButton(const char* name, int index, StandInButton::Action action, const char* badgeHolder);
};
