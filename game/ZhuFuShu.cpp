/*
 * Builds the pop-up entirely from StandInScreen: the panel comes first, since addCloseButton needs
 * it.
 */
#include "game/ZhuFuShu.h"

ZhuFuShu* ZhuFuShu::create()
{
    return engine::createAutoreleased<ZhuFuShu>();
}

bool ZhuFuShu::init()
{
    if (!initStandIn("ZhuFuShu", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
