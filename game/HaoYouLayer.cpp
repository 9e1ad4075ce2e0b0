/*
 * Sets up a popup panel with a close button; showAddPanel opens nothing and records its flag as 1
 * or 0.
 */
#include "game/HaoYouLayer.h"

HaoYouLayer* HaoYouLayer::create()
{
    return engine::createAutoreleased<HaoYouLayer>();
}

bool HaoYouLayer::init()
{
    if (!initStandIn("HaoYouLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}

void HaoYouLayer::showAddPanel(bool fromMail)
{
    record(fromMail ? "showAddPanel 1" : "showAddPanel 0");
}
