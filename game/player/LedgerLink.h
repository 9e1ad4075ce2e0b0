#pragma once

#include <functional>
#include <string>

#include "game/net/NetState.h"

// The ledger's way to the game server: a form-encoded request to a path, answered at most
// once with its state and the reply's text. A test or a simulation answers, drops or
// delays replies itself.
class LedgerLink {
public:
    using Reply = std::function<void(NetState state, const std::string& body)>;

    virtual ~LedgerLink() = default;

    // Whether the player is online: offline nothing is sent.
    virtual bool online() const = 0;
    // form is already form-encoded; showWait shows the waiting overlay where there is one.
    // False when nothing was sent: then no reply comes. A null reply ignores the answer.
    virtual bool send(const std::string& path, const std::string& form, bool showWait, Reply reply) = 0;
};
