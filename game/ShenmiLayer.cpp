/*
 * Sets up a popup panel first and its close button second, stopping if the first fails.
 */
#include "game/ShenmiLayer.h"

ShenmiLayer* ShenmiLayer::create()
{
    return engine::createAutoreleased<ShenmiLayer>();
}

bool ShenmiLayer::init()
{
    if (!initStandIn("ShenmiLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
