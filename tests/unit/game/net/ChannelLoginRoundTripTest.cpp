#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Scheduler.h"
#include "engine/http/HttpClient.h"
#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/ScriptServer.h"
#include "tests/unit/game/net/ChannelTestSupport.h"

namespace {

using engine::network::HttpClient;
using engine::network::HttpResponse;

// The local kit's login carried to the real test server, which knows the channel.
class ChannelLoginRoundTripTest : public channeltest::ChannelTest {
protected:
    ChannelLoginRoundTripTest()
        : server({TEST_FIXTURES_DIR "/../../tools/gameserver/gameserver.py", "--port", "0", "--channel-id", "linux01"})
    {
    }
    void SetUp() override
    {
        ASSERT_GT(server.port(), 0) << "the game server did not start";
        channeltest::ChannelTest::SetUp();
        NetManage::getInstance()->setTransport(nullptr);
        NetManage::getInstance()->setServerUrl(server.url("/zrelease/"));
    }
    void TearDown() override
    {
        channeltest::ChannelTest::TearDown();
        HttpClient::destroyInstance();
    }

    static bool pumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine::Director::getInstance()->getScheduler()->update(0.25f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // Loads the local kit as the game does, logs in through it, and returns the user
    // id of the server's reply (0 when refused, -1 when none came).
    int channelLoginUserId()
    {
        int userID = -1;
        PluginChannel::RootHooks hooks;
        hooks.hasStartScreen = [] { return true; };
        hooks.loginReplyHandler = [this, &userID](const std::string&) {
            return NetManage::ResponseHandler([this, &userID](HttpClient*, HttpResponse* response) {
                WaitOverlay::getInstance()->hide();
                userID = 0;
                if (response != nullptr && response->isSucceed()) {
                    const std::string text(response->getResponseData()->begin(), response->getResponseData()->end());
                    const NetReply reply("user/user_login.lua", text);
                    reply.first().getObject("userData").getInt("userID", userID);
                    reply.first().getString("token", token);
                }
            });
        };
        PluginChannel::getInstance()->setRootHooks(hooks);
        channelLoadPlugins();
        channelLogin();
        EXPECT_TRUE(pumpUntil([&userID] { return userID >= 0; }));
        return userID;
    }

    testsupport::ScriptServer server;
    std::string token;
};

TEST_F(ChannelLoginRoundTripTest, TheLocalAccountGetsAServerAccountAndKeepsIt)
{
    const int first = channelLoginUserId();
    EXPECT_GT(first, 0);
    const std::string firstToken = token;
    EXPECT_GE(firstToken.size(), 22u) << "a session token of at least 128 bits";

    // The next launch: the same local account, the same server account.
    PluginChannel::destroyInstance();
    Push::destroyInstance();
    chankit::framework::AgentManager::destroyInstance();
    settingstest::FreshFolders::restart();
    EXPECT_EQ(channelLoginUserId(), first);
    EXPECT_NE(token, firstToken);

    // Another device of the same channel player (the kit gives it the same account):
    // the server lets it in, as the kit vouches for the player.
    PluginChannel::destroyInstance();
    Push::destroyInstance();
    chankit::framework::AgentManager::destroyInstance();
    hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("uuid");
    settingstest::FreshFolders::restart();
    EXPECT_EQ(channelLoginUserId(), first);

    int loads = 0;
    int logins = 0;
    for (const channeltest::SinkLine& line : channeltest::sinkLines()) {
        loads += line.at("event") == "timedEventBegin" && line.at("id") == "Load" ? 1 : 0;
        logins += line.at("event") == "event" && line.at("id") == "login" ? 1 : 0;
    }
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(logins, 3);
}

} // namespace
