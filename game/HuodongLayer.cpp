#include "game/HuodongLayer.h"

HuodongLayer* HuodongLayer::create()
{
    return engine::createAutoreleased<HuodongLayer>();
}

bool HuodongLayer::init()
{
    if (!initStandIn("HuodongLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
