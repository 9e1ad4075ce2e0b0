#pragma once

#include <string>

#include "hostkit/chankit/PluginProtocol.h"
#include "hostkit/chankit/UserActionListener.h"

namespace chankit::framework {

// The channel's user accounts: a login whose outcome reaches the listener, and the
// logged-in user's id.
class ProtocolUser : public PluginProtocol {
public:
    virtual void login() = 0;
    // "" until a login succeeded.
    virtual std::string getUserID() const = 0;
    virtual bool isLogined() const = 0;

    void setActionListener(UserActionListener* listener) { _listener = listener; }
    UserActionListener* getActionListener() const { return _listener; }

protected:
    // Tells the listener, when there is one.
    void actionResult(int code, const std::string& message)
    {
        if (_listener != nullptr) {
            _listener->onActionResult(this, code, message.c_str());
        }
    }

private:
    UserActionListener* _listener = nullptr;
};

} // namespace chankit::framework
