#include "game/ChaoZhiTaoCan.h"

ChaoZhiTaoCan* ChaoZhiTaoCan::create()
{
    return engine::createAutoreleased<ChaoZhiTaoCan>();
}

bool ChaoZhiTaoCan::init()
{
    if (!initStandIn("ChaoZhiTaoCan", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
