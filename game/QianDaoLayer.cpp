/*
 * Sets up a popup panel and follows it with a close button if the setup succeeded.
 */
#include "game/QianDaoLayer.h"

QianDaoLayer* QianDaoLayer::create()
{
    return engine::createAutoreleased<QianDaoLayer>();
}

bool QianDaoLayer::init()
{
    if (!initStandIn("QianDaoLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
