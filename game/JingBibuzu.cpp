/*
 * Sets up a popup panel with a close button; showTiShi changes nothing visible and just records
 * the call.
 */
#include "game/JingBibuzu.h"

JingBibuzu* JingBibuzu::create()
{
    return engine::createAutoreleased<JingBibuzu>();
}

bool JingBibuzu::init()
{
    if (!initStandIn("JingBibuzu", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}

void JingBibuzu::showTiShi()
{
    record("showTiShi");
}
