#include "game/EmailLayer.h"

EmailLayer* EmailLayer::create()
{
    return engine::createAutoreleased<EmailLayer>();
}

bool EmailLayer::init()
{
    if (!initStandIn("EmailLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
