#include "game/HuodongLayer.h"

#include "game/GameScene.h"

HuodongLayer* HuodongLayer::create()
{
    return engine::createAutoreleased<HuodongLayer>();
}

bool HuodongLayer::init()
{
    if (!initStandIn("HuodongLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    addCloseButton();
    // The blessing tree is built: its entry leads on until the hub itself is.
    addButton("Button_hd05", engine::Vec2(24.0f, 24.0f), [] {
        if (GameScene* root = GameScene::getInstance()) {
            root->showZhuFuShu();
        }
    });
    return true;
}
