/*
 * Covers the window with black at alpha 96 of 255 and blocks touches until removeLayer detaches it
 * from its parent.
 */
#include "game/DengDaiLayer.h"

DengDaiLayer* DengDaiLayer::create()
{
    return engine::createAutoreleased<DengDaiLayer>();
}

bool DengDaiLayer::init()
{
    if (!initStandIn("DengDaiLayer", StandInScreen::kFullPanel, engine::Color4B(0, 0, 0, 96))) {
        return false;
    }
    blockTouches();
    return true;
}

void DengDaiLayer::removeLayer()
{
    removeFromParent();
}
