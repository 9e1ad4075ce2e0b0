#pragma once

#include <string>

#include "hostkit/chankit/ActionReporter.h"
#include "hostkit/chankit/PluginProtocol.h"
#include "hostkit/chankit/PushActionListener.h"

namespace chankit::framework {

// The channel's push messages; each message reaches the listener.
class ProtocolPush : public PluginProtocol, public ActionReporter<ProtocolPush, PushActionListener> {
public:
    virtual void startPush() = 0;
    virtual void closePush() = 0;
};

} // namespace chankit::framework
