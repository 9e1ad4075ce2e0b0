/*
 * Holds the kit's push plug-in, fetched when the instance is made, and listens to its results.
 * Once pluginsUnloaded has cleared the pointer, startPush and the destructor do nothing.
 */
#include "game/net/Push.h"

#include "engine/core/Log.h"
#include "hostkit/chankit/AgentManager.h"

void Push::afterCreate()
{
    _push = chankit::framework::AgentManager::getInstance()->getPushPlugin();
    if (_push != nullptr) {
        _push->setActionListener(this);
    }
}

Push::~Push()
{
    if (_push != nullptr) {
        // Takes this object off the plug-in, which may live on and must not call a destroyed
        // listener.
        _push->setActionListener(nullptr);
    }
}

void Push::startPush()
{
    if (_push != nullptr) {
        _push->startPush();
    }
}

void Push::onActionResult(chankit::framework::ProtocolPush*, int code, const char*)
{
    engine::log("Push::onActionResult");
    if (code == chankit::framework::PushResult::MessageReceived) {
        engine::log("Push::onActionResult: a message arrived (code %d)", code);
    }
}

void Push::pluginsUnloaded()
{
    if (t != nullptr) {
        t->_push = nullptr;
    }
}
