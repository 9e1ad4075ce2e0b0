/*
 * Offers a popup panel whose activity buttons each open another screen through the root layer and
 * then take this one away.
 */
#include "game/HuodongLayer.h"

#include "engine/scene/RemoveSelf.h"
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
    // The built activities lead on, and the hub leaves, as the real hub does.
    addButton("Button_hd01", engine::Vec2(60.0f, 150.0f), [this] { leadTo(&GameScene::showEverydayPay); });
    addButton("Button_hd03", engine::Vec2(364.0f, 150.0f), [this] { leadTo(&GameScene::showChaoZhiTaoCan); });
    addButton("Button_hd05", engine::Vec2(24.0f, 24.0f), [this] { leadTo(&GameScene::showZhuFuShu); });
    return true;
}

// Takes a pointer to a GameScene member without parameters, so one method serves all the activity
// buttons. The hub leaves even when there is no root layer to open anything.
void HuodongLayer::leadTo(void (GameScene::*opener)())
{
    if (GameScene* root = GameScene::getInstance()) {
        (root->*opener)();
    }
    // Removal runs as an action on a later update, so the button is not destroyed while its own
    // handler is still running.
    runAction(engine::RemoveSelf::create());
}
