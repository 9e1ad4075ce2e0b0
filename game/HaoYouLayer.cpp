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
