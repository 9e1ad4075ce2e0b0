#pragma once

#include "game/Liveness.h"
#include "game/NetManage.h"
#include "game/StandInScreen.h"

class ReplyObject;

// Stand-in for the start screen until it is built. Its start button waits for the
// server's state, logs in through the channel kit when the server is online and the
// kit's plug-ins are loaded, and starts offline otherwise (the stored-account login and
// the account pop-up come with the real screen); then it drives the root layer's nine
// loading steps, one a frame, and hands over to the main menu.
class BeginLayer : public StandInScreen {
public:
    static constexpr int kLoadSteps = 9;

    static BeginLayer* create();

    bool init() override;

    // The start button.
    void start();
    // The reply of "user/user_login.lua" (the channel kit's login sends it).
    void loginCallBack(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    // This screen's reply handler, dropped once the screen is gone.
    NetManage::ResponseHandler loginHandler();
    void startLoad();
    void loadCallBack(float dt);
    // After the last loading step: the main menu takes over and this screen leaves.
    void toGame();
    int getLoadStep() const { return _loadStep; }

private:
    void loginAccepted(const ReplyObject& answer);

    int _loadStep = 0;
    Liveness _liveness;
};
