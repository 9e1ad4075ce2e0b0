#include "game/net/NetProblem.h"

#include "engine/core/Log.h"
#include "game/core/RootLayer.h"
#include "game/data/WordsFormat.h"
#include "game/net/NetReply.h"

std::string NetProblem::describe(NetState state, const NetReply& reply)
{
    int status = 0;
    if (state != NetState::Success || !reply.status(status)) {
        return WordsFormat::word(kNetworkWord);
    }
    if (status != 0) {
        return "";
    }
    std::string message;
    reply.first().getString("message", message);
    return message.empty() ? WordsFormat::word(kNetworkWord) : message;
}

bool NetProblem::tell(NetState state, const NetReply& reply)
{
    const std::string text = describe(state, reply);
    if (text.empty()) {
        return false;
    }
    prompt(text);
    return true;
}

void NetProblem::tellNetwork()
{
    prompt(WordsFormat::word(kNetworkWord));
}

void NetProblem::prompt(const std::string& text)
{
    RootLayer* root = RootLayer::get();
    if (root == nullptr || text.empty()) {
        engine::log("a network problem is not shown: %s", root == nullptr ? "no root layer" : "no words for it");
        return;
    }
    root->showPrompt(text.c_str(), nullptr, RootLayer::kPromptSeconds);
}
