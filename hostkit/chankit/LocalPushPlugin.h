#pragma once

#include "hostkit/HostLog.h"
#include "hostkit/chankit/ProtocolPush.h"

namespace chankit::framework {

// No push service reaches this platform: starting and closing are accepted, and no
// message ever comes.
class LocalPushPlugin : public ProtocolPush {
public:
    std::string getPluginName() const override { return "LocalPush"; }
    bool isFunctionSupported(const std::string&) const override { return false; }
    void callFuncWithParam(const std::string& name, const std::vector<PluginParam>&) override
    {
        hostkit::log("chankit: the push plug-in has no function %s", name.c_str());
    }
    void startPush() override { _started = true; }
    void closePush() override { _started = false; }
    bool isStarted() const { return _started; }

private:
    bool _started = false;
};

} // namespace chankit::framework
