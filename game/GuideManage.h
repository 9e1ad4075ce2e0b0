#pragma once

#include "game/Singleton.h"

class GameLayer;
class GameScene;

// Stand-in for the tutorial driver until it is built: it knows the root layer, and
// remembers whether a guide runs and which map and level guides were asked for last.
// No guide has steps yet, so a guide that starts ends at once (running off, the
// player's guide flag off, its id kept until the next reset).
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
    // The in-level guide of that id, unless its "normalGuide_%d" says it was done.
    void startNormalGuide(int id);
    // The next sub-step of the running guide; nothing when none runs.
    void nextStep();
    // The current guide, -1 when none.
    int getGuideId() const { return _guideId; }
    // A guide step is in progress. The end of guide 1 leaves it set as a one-shot signal
    // that the play layer reads (and clears) at the second guest of level 1.
    bool getRunning() const { return _running; }
    void setRunning(bool running) { _running = running; }
    int lastNormalGuide() const { return _lastNormalGuide; }
    int resets() const { return _resets; }
    // The ingredient the restock guides point at.
    void setShiCaiId(int id) { _shiCaiId = id; }
    int getShiCaiId() const { return _shiCaiId; }
    // How often nextStep was asked for.
    int steps() const { return _steps; }

private:
    GameScene* _gameScene = nullptr; // not retained
    GameLayer* _gameLayer = nullptr; // not retained; the layer forgets itself when it goes
    int _lastMapGuide = 0;
    int _resets = 0;
    int _guideId = -1;
    int _subStep = 0;
    bool _running = false;
    int _lastNormalGuide = 0;
    int _shiCaiId = 0;
    int _steps = 0;

    void runGuide(int id, int subStep);
};
