#pragma once

#include "game/StandInScreen.h"

class GameScene;

// Stand-in for the activities hub until the screen is built: a titled panel with a close
// button that records what the root layer asks of it, and the buttons of the activities
// that are built ("Button_hd01" daily top-up rewards, "Button_hd03" value packs).
class HuodongLayer : public StandInScreen {
public:
    static HuodongLayer* create();

    bool init() override;

private:
    void leadTo(void (GameScene::*opener)());
};
