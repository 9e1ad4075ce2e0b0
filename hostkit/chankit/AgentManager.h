#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hostkit/chankit/ProtocolAnalytics.h"
#include "hostkit/chankit/ProtocolPush.h"
#include "hostkit/chankit/ProtocolUser.h"

namespace chankit::framework {

// The plug-ins one load makes, and the channel they serve; any plug-in may be absent.
struct PluginSet {
    std::unique_ptr<ProtocolUser> user;
    std::unique_ptr<ProtocolPush> push;
    std::unique_ptr<ProtocolAnalytics> analytics;
    std::string channelId;
};

// The kit's front: started with the game's keys, it loads the channel's plug-ins and
// hands them out. Which plug-ins exist is the loader's choice: the local kit by
// default (LocalKit), a test's own otherwise. The keys are kept for the plug-ins and
// never logged. Main thread only.
class AgentManager {
public:
    struct Keys {
        std::string appKey;
        std::string appSecret;
        std::string privateKey;
        std::string loginServerUrl;
    };
    using Loader = std::function<PluginSet(const Keys& keys)>;

    static AgentManager* getInstance();
    // Unloads the plug-ins and forgets the keys and the loader.
    static void destroyInstance();

    // Null restores the local kit.
    void setLoader(Loader loader);

    // Keys not of their issued form are logged by name; the local kit works with any.
    void init(const std::string& appKey, const std::string& appSecret, const std::string& privateKey,
        const std::string& loginServerUrl);
    bool isInitialized() const { return _initialized; }

    // Before init nothing loads (logged). A second load replaces the plug-ins.
    void loadAllPlugins();
    void unloadAllPlugins();

    ProtocolUser* getUserPlugin() const { return _plugins.user.get(); }
    ProtocolPush* getPushPlugin() const { return _plugins.push.get(); }
    ProtocolAnalytics* getAnalyticsPlugin() const { return _plugins.analytics.get(); }
    // The store channel's id; "" while no plug-ins are loaded.
    std::string getChannelId() const { return _plugins.channelId; }

    // The forms of the issued keys.
    static bool isAppKeyForm(const std::string& key);
    static bool isAppSecretForm(const std::string& secret);
    static bool isPrivateKeyForm(const std::string& key);

private:
    AgentManager() = default;

    Loader _loader;
    Keys _keys;
    bool _initialized = false;
    PluginSet _plugins;
};

} // namespace chankit::framework
