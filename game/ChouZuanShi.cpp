/*
 * Sets up a popup-sized panel and then its close button, which is skipped when the panel setup
 * fails.
 */
#include "game/ChouZuanShi.h"

ChouZuanShi* ChouZuanShi::create()
{
    return engine::createAutoreleased<ChouZuanShi>();
}

bool ChouZuanShi::init()
{
    if (!initStandIn("ChouZuanShi", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
