#pragma once

#include "game/Singleton.h"

class GameScene;

// Stand-in for the tutorial driver until it is built: it knows the root layer, and
// remembers whether a guide runs and which map guide was asked for last.
class GuideManage : public Singleton<GuideManage> {
public:
    void setGameScene(GameScene* scene) { _gameScene = scene; }
    GameScene* getGameScene() const { return _gameScene; }
    // Ends any running guide.
    void resetGuide();
    // The map guide of that level, when it has one.
    void startMapGuide(int level);
    int lastMapGuide() const { return _lastMapGuide; }
    int resets() const { return _resets; }

private:
    GameScene* _gameScene = nullptr; // not retained
    int _lastMapGuide = 0;
    int _resets = 0;
};
