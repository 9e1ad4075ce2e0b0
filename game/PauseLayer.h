#pragma once

#include "game/StandInScreen.h"

class GameLayer;
class GameScene;
struct LevelData;

// Stand-in for the pause menu until it is built: one layer whose panel number the root
// layer sets before showing it, and the fills it passes. Its "Button_14_quding" starts the
// level the level start was filled with (no stamina, no stock check yet).
class PauseLayer : public StandInScreen {
public:
    static PauseLayer* create();

    bool init() override;

    virtual GameScene* getGameScene() const { return _gameScene; }
    virtual void setGameScene(GameScene* scene) { _gameScene = scene; }
    virtual GameLayer* getGameLayer() const { return _gameLayer; }
    virtual void setGameLayer(GameLayer* layer) { _gameLayer = layer; }
    virtual int getCurLayer() const { return _curLayer; }
    virtual void setCurLayer(int panel) { _curLayer = panel; }

    // Shows one panel; the layer itself stays as it is.
    void setLayer(int panel);
    void initSheZhi();
    void setGuanKaInfo(const LevelData* level);
    void setGuanKaLayer(int chapter);
    void setFuHuo(int a, int b, int c, int d, int e);
    void setBuChong(int shicai);
    void restartGuanKa();
    // Shows the level set up on the play layer and lets it run.
    void startGuanKa();

private:
    void close();
    // The level start's button: the level of the last setGuanKaInfo is set up and started.
    void startChosenLevel();

    GameScene* _gameScene = nullptr; // the root layer, not retained
    GameLayer* _gameLayer = nullptr; // not retained
    int _curLayer = 0;
    int _chosenLevel = 0;
};
