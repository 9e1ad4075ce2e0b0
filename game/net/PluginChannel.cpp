/*
 * Connects the channel kit's user plug-in to the game. loadPlugins sets up the kit, makes this
 * object the plug-in's listener and starts analytics and push; results then arrive in
 * onActionResult, which picks the next step by code. A successful login leads to the game-server
 * login or straight to loading, a logout or account switch back to the start. Screens are reached
 * through _hooks, whose entries may be empty and are tested before use.
 */
#include "game/net/PluginChannel.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "engine/platform/UserDefault.h"
#include "game/net/AccountLogin.h"
#include "game/net/Analytics.h"
#include "game/net/ChannelFunctions.h"
#include "game/net/Push.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "game/net/WaitOverlay.h"
#include "hostkit/KeyValueDefaults.h"
#include "hostkit/ServiceSettings.h"
#include "hostkit/chankit/AgentManager.h"

using chankit::framework::AgentManager;
using chankit::framework::PluginParam;
using chankit::framework::ProtocolUser;
namespace UserResult = chankit::framework::UserResult;

namespace {

// The kit's OAuth login address: the configured server with the login path; "" when
// no server is configured.
std::string loginUrl(std::string server)
{
    // kLoginPath begins with a slash, so those at the end of the server are dropped: "host//"
    // becomes "host" before the path is added. A server of slashes alone ends up empty and gives
    // "".
    while (!server.empty() && server.back() == '/') {
        server.pop_back();
    }
    return server.empty() ? server : server + PluginChannel::kLoginPath;
}

ProtocolUser* userPlugin()
{
    // Asked of the kit at each use, so no pointer is kept here that unloading could leave behind.
    return AgentManager::getInstance()->getUserPlugin();
}

void callIfSupported(const char* name, const std::vector<PluginParam>& params)
{
    ProtocolUser* user = userPlugin();
    // Without a plug-in, or when it lacks the function, the call is dropped silently.
    if (user != nullptr && user->isFunctionSupported(name)) {
        user->callFuncWithParam(name, params);
    }
}

} // namespace

PluginChannel::~PluginChannel()
{
    unloadPlugins();
}

void PluginChannel::setRootHooks(RootHooks hooks)
{
    _hooks = std::move(hooks);
}

void PluginChannel::loadPlugins()
{
    engine::log("Load plugins invoked");
    const hostkit::ServiceSettings& settings = hostkit::ServiceSettings::shared();
    AgentManager* agent = AgentManager::getInstance();
    agent->init(settings.value("chankit.appKey"), settings.value("chankit.appSecret"),
        settings.value("chankit.privateKey"), loginUrl(settings.value("chankit.loginServer")));
    agent->loadAllPlugins();
    // The plug-in is asked for only after loading, and listened to before login can be called, so
    // that the login's result finds its way here.
    if (ProtocolUser* user = userPlugin()) {
        user->setActionListener(this);
    }
    engine::log("Load plugins invoked");

    Analytics* analytics = Analytics::getInstance();
    analytics->setCaptureUncaughtException();
    analytics->setSessionContinueMillis(kSessionContinueMillis);
    analytics->logTimedEventBegin("Load");

    // Push fetches its plug-in once, when its instance is made. The first getInstance must
    // therefore come after loadAllPlugins, or it would keep what the kit had before loading.
    Push::getInstance()->startPush();
    channelPluginsLoaded = true;
    hideToolBar();
}

void PluginChannel::unloadPlugins()
{
    engine::log("Unload plugins invoked");
    AgentManager::getInstance()->unloadAllPlugins();
    // Makes Push forget its plug-in, so that its destructor does not call into one that is gone.
    Push::pluginsUnloaded();
    channelPluginsLoaded = false;
    Analytics::getInstance()->logTimedEventEnd("Unload");
}

void PluginChannel::login()
{
    if (ProtocolUser* user = userPlugin()) {
        // This only starts the login; the outcome comes through onActionResult. The event logged
        // next thus counts attempts, not successes.
        user->login();
        Analytics::getInstance()->logEvent("login");
    }
}

std::string PluginChannel::getUserId() const
{
    ProtocolUser* user = userPlugin();
    return user != nullptr ? user->getUserID() : std::string();
}

bool PluginChannel::isFunctionSupported(const std::string& name) const
{
    ProtocolUser* user = userPlugin();
    return user != nullptr && user->isFunctionSupported(name);
}

void PluginChannel::showToolBar(int place)
{
    callIfSupported("showToolBar", {PluginParam(place)});
}

void PluginChannel::hideToolBar()
{
    callIfSupported("hideToolBar", {});
}

void PluginChannel::submitLoginGameRole()
{
    const UserData* player = UserData::getInstance();
    // The map holds texts, so the numbers are converted: user id 42 goes out as "42".
    const std::map<std::string, std::string> role{
        {"roleId", std::to_string(player->getUserID())},
        {"roleName", player->getName()},
        {"roleLevel", std::to_string(player->getGuankaTh())},
        {"zoneId", "1"},
        {"zoneName", "1"},
        {"dataType", "1"},
        {"ext", "login"},
    };
    callIfSupported("submitLoginGameRole", {PluginParam(role)});
}

void PluginChannel::onActionResult(ProtocolUser*, int code, const char*)
{
    engine::log("PluginChannel, onActionResult:%d", code);
    switch (code) {
    case UserResult::LoginSucceeded:
        loginSucceeded();
        break;
    case UserResult::LoginNetworkError:
        loginFailed(true);
        break;
    case UserResult::LoginFailed:
    case UserResult::LoginCancelled:
        // A cancelled login is handled like a refused one: recorded as an error, but with no
        // prompt.
        loginFailed(false);
        break;
    case UserResult::LoggedOut:
    case UserResult::AccountSwitched:
        leaveToStart();
        break;
    case UserResult::ExitPageConfirmed:
        // The hook replaces the default entirely, so the flush in exitProcess does not run on this
        // path.
        if (_hooks.exitProcess) {
            _hooks.exitProcess();
        } else {
            exitProcess();
        }
        break;
    default:
        break;
    }
}

void PluginChannel::loginSucceeded()
{
    // With no start screen to take the login reply, or no hook to ask, the login is not sent and
    // the game goes back to the start instead.
    if (!_hooks.hasStartScreen || !_hooks.hasStartScreen()) {
        leaveToStart();
        return;
    }
    const std::string channelId = AgentManager::getInstance()->getChannelId();
    // Submitting the role is an extra step, not a branch: channel "000255" submits it and then
    // also logs in to the game server, while "999999" does neither and goes to startLoad.
    if (channelId == kRoleChannel) {
        engine::log("PluginChannel: submitting the login role");
        submitLoginGameRole();
        engine::log("PluginChannel: login role submitted");
    }
    if (channelId != kNoLoginChannel) {
        NetManage::ResponseHandler handler;
        if (_hooks.loginReplyHandler) {
            // The channel id serves as the login's password. The hook and sendLogin must get the
            // same value, since the reply handler is bound to what was sent.
            handler = _hooks.loginReplyHandler(channelId);
        }
        // Also covers a hook that returns an empty handler. Raw handlers hide the overlay
        // themselves, so without this replacement the wait would not end.
        if (!handler) {
            engine::log("PluginChannel: no start screen takes the login reply; it only ends the wait");
            handler = [](engine::network::HttpClient*, engine::network::HttpResponse*) {
                WaitOverlay::getInstance()->hide();
            };
        }
        AccountLogin::sendLogin(getUserId(), channelId, handler);
    } else if (_hooks.startLoad) {
        _hooks.startLoad();
    }
    // Runs right after the login is sent or loading started; it does not wait for the server's
    // reply.
    showToolBar(1);
}

void PluginChannel::leaveToStart()
{
    if (_hooks.backToBegin) {
        _hooks.backToBegin();
    }
    hideToolBar();
}

void PluginChannel::loginFailed(bool network)
{
    // Recorded for every failure, cancelling included; the prompt below is for network errors
    // only.
    Analytics::getInstance()->logError("login", "fail");
    if (!network) {
        return;
    }
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", "lianjiechaoshi", "name");
    if (text == nullptr) {
        engine::log("PluginChannel: xml/words.xml has no text lianjiechaoshi");
        return;
    }
    if (_hooks.showPrompt) {
        _hooks.showPrompt(text->getString());
    }
}

void PluginChannel::exitProcess()
{
    // Flushed while the store still exists; destroying it comes after.
    engine::UserDefault::getInstance()->flush();
    engine::UserDefault::destroyInstance();
    hostkit::KeyValueDefaults::resetStandardDefaults();
    std::fflush(stdout);
    // std::exit destroys static objects but does not unwind the stack, so locals of the callers
    // are not destroyed.
    std::exit(0);
}
