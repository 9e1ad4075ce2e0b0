/*
 * Runs NetProblem::describe over a table of transfer states and reply bodies and compares the text
 * it gives with what the player should read. Each body is wrapped in a NetReply first, so the
 * parsing and the choice of the text are tested together.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "tests/unit/game/player/UserDataTestSupport.h"

namespace {

class NetProblemTest : public userdatatest::UserDataTest {};

// What the player is told for each kind of reply: nothing for a usable one, the server's
// own words for a refusal that has them, the network error for everything else.
TEST_F(NetProblemTest, TheServersMessageOrTheNetworkErrorOrNothing)
{
    const std::string network = "网络错误，请重试";
    // Status 0 hands on the server's message, but status 2 with "sold out" gives an empty string,
    // and the number 7 as a message falls back to the network error.
    const struct {
        const char* what;
        NetState state;
        const char* body;
        std::string told;
    } cases[] = {
        {"status 1", NetState::Success, R"({"result":[{"status":1}]})", ""},
        {"a screen's own status", NetState::Success, R"({"result":[{"status":2,"message":"sold out"}]})", ""},
        {"refused with a message", NetState::Success, R"({"result":[{"status":0,"message":"服务器维护中"}]})",
            "服务器维护中"},
        {"refused without one", NetState::Success, R"({"result":[{"status":0}]})", network},
        {"refused with an empty one", NetState::Success, R"({"result":[{"status":0,"message":""}]})", network},
        {"a message that is no text", NetState::Success, R"({"result":[{"status":0,"message":7}]})", network},
        {"no status", NetState::Success, R"({"result":[{"message":"odd"}]})", network},
        {"a status that is no number", NetState::Success, R"({"result":[{"status":"1"}]})", network},
        {"not JSON", NetState::Success, "<html>502 Bad Gateway</html>", network},
        {"empty", NetState::Success, "", network},
        {"no result array", NetState::Success, R"({"status":1})", network},
        {"HTTP error or no connection", NetState::Failed, "", network},
        {"no response at all", NetState::NoResponse, "", network},
        {"a failed transfer with a body", NetState::Failed, R"({"result":[{"status":1}]})", network},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The state counts before the body: the status 1 that gives an empty string with Success
        // still gives the network error when the transfer is Failed.
        EXPECT_EQ(NetProblem::describe(c.state, NetReply("user/test.lua", std::string(c.body))), c.told);
    }
}

} // namespace
