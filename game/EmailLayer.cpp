/*
 * Sets up a popup panel with a close button; setPage shows no tab, it records the call with its
 * number.
 */
#include "game/EmailLayer.h"

#include <string>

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

void EmailLayer::setPage(int page)
{
    record("setPage " + std::to_string(page));
}
