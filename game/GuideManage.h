#pragma once

#include "game/Singleton.h"

class GameLayer;
class GameScene;

// Stand-in for the tutorial driver until it is built: it knows the root layer, and
// remembers whether a guide runs and which map guide was asked for last.
class GuideManage : public Singleton<GuideManage> {
public:
    void setGameScene(GameScene* scene) { _gameScene = scene; }
    GameScene* getGameScene() const { return _gameScene; }
    void setGameLayer(GameLayer* layer) { _gameLayer = layer; }
    GameLayer* getGameLayer() const { return _gameLayer; }
    // Ends any running guide.
    void resetGuide();
    // The map guide of that level, when it has one.
    void startMapGuide(int level);
    int lastMapGuide() const { return _lastMapGuide; }
    int resets() const { return _resets; }
    // The in-level guide of that id, when it has one.
    void startNormalGuide(int id) { _lastNormalGuide = id; }
    int lastNormalGuide() const { return _lastNormalGuide; }
    // The ingredient the restock guides point at.
    void setShiCaiId(int id) { _shiCaiId = id; }
    int getShiCaiId() const { return _shiCaiId; }
    // The running guide's next step.
    void nextStep() { ++_steps; }
    int steps() const { return _steps; }

private:
    GameScene* _gameScene = nullptr; // not retained
    GameLayer* _gameLayer = nullptr; // not retained; the layer forgets itself when it goes
    int _lastMapGuide = 0;
    int _resets = 0;
    int _lastNormalGuide = 0;
    int _shiCaiId = 0;
    int _steps = 0;
};
