#pragma once

#include "hostkit/chankit/AgentManager.h"

namespace chankit::framework {

// The kit as it runs on this platform: no store is behind it. Its channel is the
// service setting "chankit.channelId"; the user plug-in logs in at once with a local
// account (LocalUserPlugin), the push plug-in never receives anything, and the
// analytics plug-in writes to the analytics sink.
class LocalKit {
public:
    static constexpr const char* kChannelIdSetting = "chankit.channelId";

    static PluginSet load(const AgentManager::Keys& keys);
};

} // namespace chankit::framework
