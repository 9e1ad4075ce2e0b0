/*
 * Sets up a full-size panel, then a close button if that succeeded.
 */
#include "game/ShengJi.h"

ShengJi* ShengJi::create()
{
    return engine::createAutoreleased<ShengJi>();
}

bool ShengJi::init()
{
    if (!initStandIn("ShengJi", StandInScreen::kFullPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
