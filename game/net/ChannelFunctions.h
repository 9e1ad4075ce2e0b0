#pragma once

#include <string>

// What the rest of the game asks of the channel: the kit's plug-ins and login, the
// channel's names and the version strings.

// The channel name ("ios" unless the command line says otherwise) and the game's
// title, both set at launch; empty before.
extern std::string channelString;
extern std::string gameTitle;
// The product's display title.
constexpr const char* kGameTitle = "食客小馆";

// Set once PluginChannel::loadPlugins has run; the start screen then logs in through
// the channel kit instead of its own account pop-up.
extern bool channelPluginsLoaded;

// PluginChannel::loadPlugins on the instance.
void channelLoadPlugins();
// PluginChannel::login on the instance.
void channelLogin();
// A build switch: this program is the online version.
bool isOnlineVersion();
// The bundle version; the argument is not used.
std::string getVersionCode(const char* defaultValue);
std::string getVersionName(const char* defaultValue);
// Their argument, as given.
std::string getGameName(const char* name);
std::string getChannelName(const char* name);
// The back key's exit hook; nothing leaves the game from there.
void exitGame(int code);
