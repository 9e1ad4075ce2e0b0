#pragma once

#include <string>

#include "hostkit/chankit/PluginProtocol.h"
#include "hostkit/chankit/PushActionListener.h"

namespace chankit::framework {

// The channel's push messages; each message reaches the listener.
class ProtocolPush : public PluginProtocol {
public:
    virtual void startPush() = 0;
    virtual void closePush() = 0;

    void setActionListener(PushActionListener* listener) { _listener = listener; }
    PushActionListener* getActionListener() const { return _listener; }

protected:
    void actionResult(int code, const std::string& message)
    {
        if (_listener != nullptr) {
            _listener->onActionResult(this, code, message.c_str());
        }
    }

private:
    PushActionListener* _listener = nullptr;
};

} // namespace chankit::framework
