/*
 * Sets up a full-size panel with a close button, and turns the level result into one recorded line
 * of text.
 */
#include "game/GameOverLayer.h"

#include <string>

GameOverLayer* GameOverLayer::create()
{
    return engine::createAutoreleased<GameOverLayer>();
}

bool GameOverLayer::init()
{
    if (!initStandIn("GameOverLayer", StandInScreen::kFullPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}

void GameOverLayer::initLayer(int oldStars, bool won, int stars, int jinbiFen, int satisfied, int unsatisfied,
    int guankaId, int staminaReward, int failKind)
{
    // The order follows the parameters and won becomes 1 or 0: (1, true, 3, 500, 10, 2, 7, 5, 0)
    // is recorded as "initLayer 1 1 3 500 10 2 7 5 0".
    const int values[] = {oldStars, won ? 1 : 0, stars, jinbiFen, satisfied, unsatisfied, guankaId, staminaReward,
        failKind};
    std::string call = "initLayer";
    for (const int value : values) {
        call += " " + std::to_string(value);
    }
    record(call);
}
