/*
 * Builds the pop-up from StandInScreen's parts: init sets up the titled panel first because
 * addCloseButton places its button on that panel, while setLayer and showTiShi merely record their
 * arguments as text.
 */
#include "game/ShouChongLiBaoLayer.h"

#include <string>

ShouChongLiBaoLayer* ShouChongLiBaoLayer::create()
{
    return engine::createAutoreleased<ShouChongLiBaoLayer>();
}

bool ShouChongLiBaoLayer::init()
{
    if (!initStandIn("ShouChongLiBaoLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}

void ShouChongLiBaoLayer::setLayer(int kind, int arg)
{
    record("setLayer " + std::to_string(kind) + " " + std::to_string(arg));
}

void ShouChongLiBaoLayer::showTiShi(int kind)
{
    record("showTiShi " + std::to_string(kind));
}
