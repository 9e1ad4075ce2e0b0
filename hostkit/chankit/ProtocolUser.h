#pragma once

#include <string>

#include "hostkit/chankit/ActionReporter.h"
#include "hostkit/chankit/PluginProtocol.h"
#include "hostkit/chankit/UserActionListener.h"

namespace chankit::framework {

// The channel's user accounts: a login whose outcome reaches the listener, and the
// logged-in user's id.
class ProtocolUser : public PluginProtocol, public ActionReporter<ProtocolUser, UserActionListener> {
public:
    virtual void login() = 0;
    // "" until a login succeeded.
    virtual std::string getUserID() const = 0;
    virtual bool isLogined() const = 0;
};

} // namespace chankit::framework
