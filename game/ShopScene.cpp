/*
 * Sets up a popup panel with a close button, and reports failure if the panel cannot be set up.
 */
#include "game/ShopScene.h"

ShopScene* ShopScene::create()
{
    return engine::createAutoreleased<ShopScene>();
}

bool ShopScene::init()
{
    if (!initStandIn("ShopScene", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    return true;
}
