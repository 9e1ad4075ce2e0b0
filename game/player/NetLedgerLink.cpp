/*
 * Adapts the ledger's requests to NetManage, whose callback brings an engine string, and hands the
 * reply plain text, empty when that string is null.
 */
#include "game/player/NetLedgerLink.h"

#include <utility>

#include "engine/core/__String.h"
#include "game/net/NetManage.h"

NetLedgerLink::NetLedgerLink(std::function<bool()> online)
    : _online(std::move(online))
{
}

bool NetLedgerLink::online() const
{
    // Calling an empty std::function throws, so without one the player counts as offline.
    return _online && _online();
}

bool NetLedgerLink::send(const std::string& path, const std::string& form, bool showWait, Reply reply)
{
    // Stays empty for a null reply, so no wrapper calls it.
    NetCallback callback;
    if (reply) {
        callback = [reply = std::move(reply)](NetState state, engine::__String* text) {
            reply(state, text != nullptr ? text->getCString() : std::string());
        };
    }
    return NetManage::getInstance()->sendMessagefunc(path.c_str(), form.c_str(), callback, showWait);
}
