/*
 * Builds the pop-up entirely from StandInScreen: the panel comes first, since addCloseButton needs
 * it.
 */
#include "game/TiLiLayer.h"

TiLiLayer* TiLiLayer::create()
{
    return engine::createAutoreleased<TiLiLayer>();
}

bool TiLiLayer::init()
{
    if (!initStandIn("TiLiLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
