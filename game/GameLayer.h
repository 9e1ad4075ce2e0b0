#pragma once

#include "game/StandInScreen.h"

// Stand-in for the play layer until it is built: the panel with the labels the root
// layer refreshes (diamonds, the four prop counts) and the pause state it drives.
class GameLayer : public StandInScreen {
public:
    static constexpr int kPropButtons = 4;

    static GameLayer* create();

    bool init() override;

    void setIsPause(bool pause);
    bool getIsPause() const { return _isPause; }
    void resetGame();
    void fuhuo();
    void updateZhuangShi();

    // The tutorial's scripted dish and guest.
    int scriptedDish = 0;
    int scriptedGuest = 0;

private:
    void addPropButton(int number);

    bool _isPause = false;
};
