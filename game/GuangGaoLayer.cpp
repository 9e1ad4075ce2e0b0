/*
 * Sets up a popup panel with a close button; initLayer leaves the panel unchanged and records the
 * page it was given.
 */
#include "game/GuangGaoLayer.h"

#include <string>

GuangGaoLayer* GuangGaoLayer::create()
{
    return engine::createAutoreleased<GuangGaoLayer>();
}

bool GuangGaoLayer::init()
{
    if (!initStandIn("GuangGaoLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}

void GuangGaoLayer::initLayer(int page)
{
    record("initLayer " + std::to_string(page));
}
