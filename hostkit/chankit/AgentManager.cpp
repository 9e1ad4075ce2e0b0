/*
 * Owns the single manager, its keys and the current set of plug-ins. The order is init, then
 * loadAllPlugins, which hands the keys to the custom loader or to LocalKit and stores the set it
 * returns. The getters lend raw pointers into that set, so a reload, an unload or destroyInstance
 * leaves earlier pointers dangling.
 */
#include "hostkit/chankit/AgentManager.h"

#include <cctype>
#include <utility>

#include "hostkit/HostLog.h"
#include "hostkit/chankit/LocalKit.h"

namespace chankit::framework {

namespace {

std::unique_ptr<AgentManager>& instance()
{
    static std::unique_ptr<AgentManager> manager;
    return manager;
}

// Digits pass in either case; only the letters depend on upper. The cast matters because
// std::isdigit is undefined for negative char values.
bool isHexOfCase(char c, bool upper)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isdigit(u) || (upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f'));
}

bool isHex(const std::string& text, size_t length, bool upper)
{
    if (text.size() != length) {
        return false;
    }
    for (const char c : text) {
        if (!isHexOfCase(c, upper)) {
            return false;
        }
    }
    return true;
}

} // namespace

AgentManager* AgentManager::getInstance()
{
    std::unique_ptr<AgentManager>& manager = instance();
    if (manager == nullptr) {
        manager.reset(new AgentManager());
    }
    return manager.get();
}

// The next getInstance makes a new manager, which needs init again before it loads plug-ins.
void AgentManager::destroyInstance()
{
    instance().reset();
}

void AgentManager::setLoader(Loader loader)
{
    _loader = std::move(loader);
}

bool AgentManager::isAppKeyForm(const std::string& key)
{
    // 8-4-4-4-12 upper-case hex digits.
    if (key.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        // Dash positions follow from the group lengths: 8, then 8+1+4 = 13, 18 and 23. The 32
        // digits and 4 dashes make up the 36 characters.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? key[i] != '-' : !isHexOfCase(key[i], true)) {
            return false;
        }
    }
    return true;
}

bool AgentManager::isAppSecretForm(const std::string& secret)
{
    return isHex(secret, 32, false);
}

bool AgentManager::isPrivateKeyForm(const std::string& key)
{
    return isHex(key, 32, true);
}

// Every check only logs, so the keys are stored and the manager counts as initialised whatever
// their form. Plug-ins already loaded stay as they are until the next load.
void AgentManager::init(const std::string& appKey, const std::string& appSecret, const std::string& privateKey,
    const std::string& loginServerUrl)
{
    if (!isAppKeyForm(appKey)) {
        hostkit::log("chankit: the app key is not of its form (36 characters, a UUID in upper-case hex)");
    }
    if (!isAppSecretForm(appSecret)) {
        hostkit::log("chankit: the app secret is not of its form (32 lower-case hex digits)");
    }
    if (!isPrivateKeyForm(privateKey)) {
        hostkit::log("chankit: the private key is not of its form (32 upper-case hex digits)");
    }
    if (loginServerUrl.empty()) {
        hostkit::log("chankit: no login server is configured");
    }
    _keys = Keys{appKey, appSecret, privateKey, loginServerUrl};
    _initialized = true;
}

void AgentManager::loadAllPlugins()
{
    if (!_initialized) {
        hostkit::log("chankit: plug-ins are not loaded before the kit is initialised");
        return;
    }
    // The old plug-ins are destroyed before the loader runs, so a loader that asks for the current
    // ones gets null.
    unloadAllPlugins();
    _plugins = _loader ? _loader(_keys) : LocalKit::load(_keys);
}

void AgentManager::unloadAllPlugins()
{
    // The empty set also clears the channel id.
    _plugins = PluginSet();
}

} // namespace chankit::framework
