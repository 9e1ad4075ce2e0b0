/*
 * Sets up a popup panel with a close button; page and purchase requests are recorded with their
 * number and do not change the panel.
 */
#include "game/ShangDian.h"

#include <string>

ShangDian* ShangDian::create()
{
    return engine::createAutoreleased<ShangDian>();
}

bool ShangDian::init()
{
    if (!initStandIn("ShangDian", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}

void ShangDian::setPage(int page)
{
    record("setPage " + std::to_string(page));
}

void ShangDian::showGouMai(int row)
{
    record("showGouMai " + std::to_string(row));
}
