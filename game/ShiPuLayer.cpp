/*
 * Sets up a full-size panel with a close button; opening the book and choosing a page are
 * recorded, not shown.
 */
#include "game/ShiPuLayer.h"

#include <string>

ShiPuLayer* ShiPuLayer::create()
{
    return engine::createAutoreleased<ShiPuLayer>();
}

bool ShiPuLayer::init()
{
    if (!initStandIn("ShiPuLayer", StandInScreen::kFullPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}

void ShiPuLayer::openShiPu()
{
    record("openShiPu");
}

void ShiPuLayer::setPage(int page)
{
    record("setPage " + std::to_string(page));
}
