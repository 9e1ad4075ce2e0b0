/*
 * Sets up a popup panel and adds a close button, unless the panel setup reports failure.
 */
#include "game/GongGaoLayer.h"

GongGaoLayer* GongGaoLayer::create()
{
    return engine::createAutoreleased<GongGaoLayer>();
}

bool GongGaoLayer::init()
{
    if (!initStandIn("GongGaoLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
