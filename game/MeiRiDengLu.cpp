/*
 * Sets up a popup panel and, when that works, gives it a close button.
 */
#include "game/MeiRiDengLu.h"

MeiRiDengLu* MeiRiDengLu::create()
{
    return engine::createAutoreleased<MeiRiDengLu>();
}

bool MeiRiDengLu::init()
{
    if (!initStandIn("MeiRiDengLu", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
