#include "game/PauseLayer.h"

#include <string>

#include "game/GameScene.h"
#include "game/LevelData.h"

PauseLayer* PauseLayer::create()
{
    return engine::createAutoreleased<PauseLayer>();
}

bool PauseLayer::init()
{
    if (!initStandIn("PauseLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    const engine::Size& size = panel()->getContentSize();
    // The pause menu stays on the root layer: closing hides it and lets the level go on.
    addButton("Button_guanbi", engine::Vec2(size.width - 104.0f, size.height - 48.0f), [this] { close(); });
    blockTouches();
    return true;
}

void PauseLayer::close()
{
    setVisible(false);
    if (_gameScene != nullptr) {
        _gameScene->resumeGameLayer();
    }
}

void PauseLayer::setLayer(int panel)
{
    _curLayer = panel;
    record("setLayer " + std::to_string(panel));
}

void PauseLayer::initSheZhi()
{
    record("initSheZhi");
}

void PauseLayer::setGuanKaInfo(const LevelData* level)
{
    record("setGuanKaInfo " + std::to_string(level != nullptr ? level->guanka_id : 0));
}

void PauseLayer::setGuanKaLayer(int chapter)
{
    record("setGuanKaLayer " + std::to_string(chapter));
}

void PauseLayer::setFuHuo(int a, int b, int c, int d, int e)
{
    record("setFuHuo " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d)
        + " " + std::to_string(e));
}

void PauseLayer::setBuChong(int shicai)
{
    record("setBuChong " + std::to_string(shicai));
}

void PauseLayer::restartGuanKa()
{
    record("restartGuanKa");
}
