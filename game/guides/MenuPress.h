#pragma once

class GuideManage;

// The main menu's button handled as if the player had tapped it: the guides move the
// player along the menu without the tap the step would otherwise wait for.
class MenuPress {
public:
    MenuPress() = delete;

    static void press(GuideManage* guide, const char* name);
};
