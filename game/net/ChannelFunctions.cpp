/*
 * Plain functions over PluginChannel and the bundle version, so callers need neither header, along
 * with the channel's shared global state.
 */
#include "game/net/ChannelFunctions.h"

#include "game/net/PluginChannel.h"
#include "game/base/VersionStrings.h"

std::string channelString;
std::string gameTitle;
bool channelPluginsLoaded = false;

void channelLoadPlugins()
{
    PluginChannel::getInstance()->loadPlugins();
}

void channelLogin()
{
    PluginChannel::getInstance()->login();
}

bool isOnlineVersion()
{
    return true;
}

std::string getVersionCode(const char*)
{
    return bundleVersion();
}

std::string getVersionName(const char*)
{
    return bundleVersion();
}

// Null becomes an empty string, because building a std::string from a null pointer is undefined.
std::string getGameName(const char* name)
{
    return name != nullptr ? name : "";
}

std::string getChannelName(const char* name)
{
    return name != nullptr ? name : "";
}

void exitGame(int) {}
