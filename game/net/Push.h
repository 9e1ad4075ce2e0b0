#pragma once

#include "game/base/Singleton.h"
#include "hostkit/chankit/PushActionListener.h"

namespace chankit::framework {
class ProtocolPush;
}

// Listens to the channel kit's push plug-in. It keeps the plug-in the kit had when
// the instance was made (none: every call does nothing) until the plug-ins unload.
class Push : public Singleton<Push>, public chankit::framework::PushActionListener {
public:
    ~Push() override;

    void startPush();
    // Writes "Push::onActionResult" and the code; the kit's message is not logged.
    void onActionResult(chankit::framework::ProtocolPush* plugin, int code, const char* message) override;

    // The kit unloaded its plug-ins: the kept one is gone.
    static void pluginsUnloaded();

    chankit::framework::ProtocolPush* getPlugin() const { return _push; }

protected:
    void afterCreate() override;

private:
    chankit::framework::ProtocolPush* _push = nullptr;
};
