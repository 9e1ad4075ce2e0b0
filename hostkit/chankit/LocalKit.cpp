/*
 * Builds the default plug-in set from the service settings, leaving the keys unused.
 */
#include "hostkit/chankit/LocalKit.h"

#include <memory>

#include "hostkit/ServiceSettings.h"
#include "hostkit/chankit/LocalAnalyticsPlugin.h"
#include "hostkit/chankit/LocalPushPlugin.h"
#include "hostkit/chankit/LocalUserPlugin.h"

namespace chankit::framework {

PluginSet LocalKit::load(const AgentManager::Keys&)
{
    PluginSet plugins;
    // Read before the user plug-in is made, which takes the id in its constructor and fails every
    // login when it is empty.
    plugins.channelId = hostkit::ServiceSettings::shared().value(kChannelIdSetting);
    plugins.user = std::make_unique<LocalUserPlugin>(plugins.channelId);
    plugins.push = std::make_unique<LocalPushPlugin>();
    plugins.analytics = std::make_unique<LocalAnalyticsPlugin>();
    return plugins;
}

} // namespace chankit::framework
