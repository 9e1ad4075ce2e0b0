#pragma once

#include "game/StandInScreen.h"

// Stand-in for the level result until the screen is built: a titled panel with a close
// button that records what the root layer asks of it.
class GameOverLayer : public StandInScreen {
public:
    static GameOverLayer* create();

    bool init() override;
    void initLayer(int oldStars, bool won, int stars, int jinbiFen, int satisfied, int unsatisfied, int guankaId,
        int staminaReward, int failKind);
};
