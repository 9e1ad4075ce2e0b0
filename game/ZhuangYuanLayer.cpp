#include "game/ZhuangYuanLayer.h"

ZhuangYuanLayer* ZhuangYuanLayer::create()
{
    return engine::createAutoreleased<ZhuangYuanLayer>();
}

bool ZhuangYuanLayer::init()
{
    if (!initStandIn("ZhuangYuanLayer", StandInScreen::kFullPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}

void ZhuangYuanLayer::refreshShouCai()
{
    ++_refreshes;
}
