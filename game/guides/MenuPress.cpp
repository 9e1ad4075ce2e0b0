/*
 * Finds a main menu button by name and sends its touch-ended event straight to the menu's handler;
 * without a game scene, menu or button it does nothing.
 */
#include "game/guides/MenuPress.h"

#include "game/core/RootLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideManage.h"

using engine::ui::Widget;

void MenuPress::press(GuideManage* guide, const char* name)
{
    RootLayer* root = guide->getGameScene();
    auto* menu = root != nullptr ? dynamic_cast<GameMenu*>(root->screen(RootLayer::Screen::Menu)) : nullptr;
    Widget* button = menu != nullptr ? guide->menuWidget(name) : nullptr;
    if (button != nullptr) {
        menu->buttonCallBack(button, Widget::TouchEventType::ENDED);
    }
}
