#pragma once

#include <functional>
#include <string>

#include "game/net/NetState.h"

class NetReply;

// A reply the player waited for that brought nothing usable, told in the player's words:
// the server's own message when it refused with one (status 0), else the "network error,
// try again" text. A failed transfer, an HTTP error, an empty or non-JSON reply and a
// reply without a status all count as network errors. Other statuses than 0 and 1 mean
// something to their screen and are left to it.
class NetProblem {
public:
    static constexpr const char* kNetworkWord = "wangluocuowu";
    static constexpr const char* kLoadFailedWord = "jiazaishibai";
    // A step that needs the server, asked for while the game plays offline.
    static constexpr const char* kOfflineWord = "xuyaolianwang";

    NetProblem() = delete;

    // What the player is told; "" when the reply is usable (status 1 or a status of the
    // screen's own).
    static std::string describe(NetState state, const NetReply& reply);
    using Teller = std::function<void(const std::string& text)>;

    // How a text reaches the player (the root layer hands in its prompt); until one is
    // handed in, a text is only logged as not shown.
    static void setTeller(Teller teller);

    // describe, told to the player; whether there was a problem.
    static bool tell(NetState state, const NetReply& reply);
    // The network error prompt for a request that brought no reply to read.
    static void tellNetwork();
    // Any text of the server's or of the words table, told to the player.
    static void tellText(const std::string& text);

private:
    static Teller& teller();
};
