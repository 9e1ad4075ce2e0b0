/*
 * Offers a popup whose two buttons either resume the current level or start the chosen one.
 * setGuanKaInfo stores the level id, startChosenLevel loads that level into the play layer, and
 * startGuanKa brings play back on screen. The root and play layers must be handed over first;
 * without them the steps that need them are skipped.
 */
#include "game/PauseLayer.h"

#include <string>

#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "game/LevelData.h"
#include "game/LevelManage.h"
#include "game/Sound.h"

PauseLayer* PauseLayer::create()
{
    return engine::createAutoreleased<PauseLayer>();
}

bool PauseLayer::init()
{
    if (!initStandIn("PauseLayer", StandInScreen::kPopupPanel, StandInScreen::kPanelColour)) {
        return false;
    }
    // Positions follow the panel size: on a 480 by 320 panel the close button is at (376, 272) and
    // the start button at (190, 24).
    const engine::Size& size = panel()->getContentSize();
    // The pause menu stays on the root layer: closing hides it and lets the level go on.
    addButton("Button_guanbi", engine::Vec2(size.width - 104.0f, size.height - 48.0f), [this] { close(); });
    addButton("Button_14_quding", engine::Vec2(size.width / 2.0f - 50.0f, 24.0f), [this] { startChosenLevel(); });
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

// Unlike setCurLayer, which stores the number silently, this also records the request.
void PauseLayer::setLayer(int panel)
{
    _curLayer = panel;
    record("setLayer " + std::to_string(panel));
}

void PauseLayer::initSheZhi()
{
    record("initSheZhi");
}

// Null stores level 0, which startChosenLevel refuses, so an earlier choice cannot be started by
// mistake.
void PauseLayer::setGuanKaInfo(const LevelData* level)
{
    _chosenLevel = level != nullptr ? level->guanka_id : 0;
    record("setGuanKaInfo " + std::to_string(_chosenLevel));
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

void PauseLayer::startChosenLevel()
{
    if (_gameLayer == nullptr || _chosenLevel <= 0) {
        return;
    }
    // The reset comes before the new data is set, so it cannot undo what the new level brings.
    _gameLayer->resetLevel();
    _gameLayer->setLevelData(LevelManage::getInstance()->getLevelData(_chosenLevel));
    startGuanKa();
}

// Can be called without a chosen level; it then runs whatever the play layer already holds.
void PauseLayer::startGuanKa()
{
    record("startGuanKa");
    if (_gameLayer != nullptr) {
        _gameLayer->setVisible(true);
    }
    playMusic("beijing.mp3", true);
    // Hides this layer but keeps it, along with its layer pointers and chosen level, for the next
    // time it is shown.
    setVisible(false);
    if (_gameScene != nullptr) {
        _gameScene->pauseGameLayer(false);
        _gameScene->hideGameMenu();
    }
}
