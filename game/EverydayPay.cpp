/*
 * Sets up a popup panel, then adds the close button once that setup has succeeded.
 */
#include "game/EverydayPay.h"

EverydayPay* EverydayPay::create()
{
    return engine::createAutoreleased<EverydayPay>();
}

bool EverydayPay::init()
{
    if (!initStandIn("EverydayPay", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
