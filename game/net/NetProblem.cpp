/*
 * Turns a reply into words for the player and hands them to one replaceable teller. tell asks
 * describe for the text and passes it on if there is one; tellNetwork skips that step, and both
 * end in tellText.
 */
#include "game/net/NetProblem.h"

#include <utility>

#include "engine/core/Log.h"
#include "game/data/WordsFormat.h"
#include "game/net/NetReply.h"

std::string NetProblem::describe(NetState state, const NetReply& reply)
{
    int status = 0;
    // The state is tested first, so a failed transfer never gets as far as reading a status.
    if (state != NetState::Success || !reply.status(status)) {
        return WordsFormat::word(kNetworkWord);
    }
    if (status != 0) {
        return "";
    }
    std::string message;
    // A missing or non-text message leaves the string empty, which selects the network words
    // below.
    reply.first().getString("message", message);
    return message.empty() ? WordsFormat::word(kNetworkWord) : message;
}

NetProblem::Teller& NetProblem::teller()
{
    // Built on first use, so setTeller works however early it is called.
    static Teller current;
    return current;
}

void NetProblem::setTeller(Teller teller)
{
    NetProblem::teller() = std::move(teller);
}

bool NetProblem::tell(NetState state, const NetReply& reply)
{
    const std::string text = describe(state, reply);
    if (text.empty()) {
        return false;
    }
    tellText(text);
    return true;
}

void NetProblem::tellNetwork()
{
    tellText(WordsFormat::word(kNetworkWord));
}

void NetProblem::tellText(const std::string& text)
{
    const Teller& tell = teller();
    if (!tell || text.empty()) {
        engine::log("a network problem is not shown: %s", !tell ? "no one to tell it" : "no words for it");
        return;
    }
    tell(text);
}
