#pragma once

#include <functional>
#include <string>

#include "game/net/NetManage.h"
#include "game/base/Singleton.h"
#include "hostkit/chankit/UserActionListener.h"

// The game's side of the channel kit: loads its plug-ins with the game's keys (the
// service settings, never logged), starts the channel login, and turns the user
// plug-in's results into the game-server login, a return to the start screen, a
// prompt or the end of the process. Main thread only.
class PluginChannel : public Singleton<PluginChannel>, public chankit::framework::UserActionListener {
public:
    // What the bridge needs of the root layer and the start screen; the root layer
    // fills it in. Missing entries do nothing (hasStartScreen: none shown; exitProcess:
    // PluginChannel::exitProcess).
    struct RootHooks {
        std::function<bool()> hasStartScreen;
        // The start screen's handler of the "user/user_login.lua" reply, bound to it and
        // to the password the login sends.
        std::function<NetManage::ResponseHandler(const std::string& sentPassword)> loginReplyHandler;
        // BeginLayer::startLoad.
        std::function<void()> startLoad;
        // GameScene::backToBegin.
        std::function<void()> backToBegin;
        // GameScene::showPrompt at the centre of the window for 2.0 s.
        std::function<void(const std::string& text)> showPrompt;
        std::function<void()> exitProcess;
    };

    static constexpr const char* kLoginPath = "/api/OauthLoginDemo/Login.php";
    // The channel that wants the player's role after login, and the one that needs no
    // game-server login.
    static constexpr const char* kRoleChannel = "000255";
    static constexpr const char* kNoLoginChannel = "999999";
    static constexpr long kSessionContinueMillis = 15000;

    ~PluginChannel() override;

    void setRootHooks(RootHooks hooks);

    void loadPlugins();
    void unloadPlugins();
    void login();
    // "" without a user plug-in.
    std::string getUserId() const;
    bool isFunctionSupported(const std::string& name) const;
    void showToolBar(int place);
    void hideToolBar();
    // The player's own role: user id, name, highest level.
    void submitLoginGameRole();

    // Logs the code only: the kit's message may carry account data.
    void onActionResult(chankit::framework::ProtocolUser* plugin, int code, const char* message) override;

    // Code 12's default: closes the settings store, so everything written is in its
    // file, then ends the process with status 0.
    [[noreturn]] static void exitProcess();

private:
    void loginSucceeded();
    void leaveToStart();
    void loginFailed(bool network);

    RootHooks _hooks;
};
