/*
 * Sets up a window-sized panel with a close button, then notes what is asked of it: refreshes are
 * counted, other calls are recorded as text.
 */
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
    // Counted apart, so refreshes add no entries to calls().
    ++_refreshes;
}

void ZhuangYuanLayer::shouji()
{
    record("shouji");
}

void ZhuangYuanLayer::shengjiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    // Gives null for a null sender or one that is no widget, and the press is then ignored.
    const auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    if (type == engine::ui::Widget::TouchEventType::ENDED && button != nullptr) {
        record("shengjiCallBack " + button->getName());
    }
}
