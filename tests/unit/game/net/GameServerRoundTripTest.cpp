/*
 * Runs the game's network and player code against a real server process, so that requests, replies
 * and uploads cross an actual socket. A test sends a request and then steps the scheduler itself
 * until a flag set by the reply, or a state of the player, shows that the work is done; nothing
 * moves on between those steps but the client's workers and the server. The helpers wrap that wait
 * for the two ways of sending. Second starts and second devices are played by changing the
 * key-value store and loading the player again.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Scheduler.h"
#include "engine/core/__String.h"
#include "engine/http/HttpClient.h"
#include "game/net/FormBody.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/net/AccountLogin.h"
#include "game/net/DeviceKey.h"
#include "game/net/WaitOverlay.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/ScriptServer.h"
#include "tests/unit/game/player/UserDataTestSupport.h"

namespace {

using engine::network::HttpClient;
using engine::network::HttpResponse;

// A port of 127.0.0.1 nothing listens on.
int closedPort()
{
    // Binding to port 0 makes the system pick a free port, which getsockname() then reads back.
    // The socket never listens and is closed before the number is returned, so a connection to it
    // is refused instead of waiting.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    close(socket);
    return ntohs(address.sin_port);
}

// The game's client against the real test server, over libcurl.
class GameServerRoundTripTest : public userdatatest::UserDataTest {
protected:
    // Port 0 lets the server take any free port, so no fixed number has to be free on the machine;
    // SetUp() reads the real one from server.port().
    GameServerRoundTripTest()
        : server({TEST_FIXTURES_DIR "/../../tools/gameserver/gameserver.py", "--port", "0"})
    {
    }
    void SetUp() override
    {
        // A fatal failure here skips the test body, though TearDown() still runs.
        ASSERT_GT(server.port(), 0) << "the game server did not start";
        // Without a transport of the test's own the requests go out through the real client. This
        // and the address come before load(), so nothing the player sends at its start goes
        // elsewhere.
        NetManage::getInstance()->setTransport(nullptr);
        NetManage::getInstance()->setServerUrl(server.url("/zrelease/"));
        user = load();
    }
    void TearDown() override
    {
        // Waits for the client's workers to end as well, so that none of them runs on into the
        // next test.
        HttpClient::destroyInstance();
        EXPECT_TRUE(pumpUntil([] { return HttpClient::getLiveWorkerCount() == 0; }));
    }

    // Steps frames of a quarter second until done or the deadline.
    static bool pumpUntil(const std::function<bool()>& done, double seconds = 15.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline, so one that already holds returns true
        // without a step, and one met in the last step still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Each round is 0.25 s of game time for about 5 ms of real time, so timers run up to
            // 50 times faster than the clock. The deadline is real time: 15 s allow at most some
            // 3000 rounds, or 750 s of game time.
            engine::Director::getInstance()->getScheduler()->update(0.25f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    struct Reply {
        bool done = false;
        NetState state = NetState::NoResponse;
        std::string text;
    };
    // Sends through the NetState form and waits for the reply.
    Reply request(const char* path, const std::string& body)
    {
        Reply reply;
        // The last argument asks for the wait overlay. The callback writes into the local reply,
        // which is why the wait has to happen before this method returns.
        NetManage::getInstance()->sendMessagefunc(
            path, body.c_str(),
            [&reply](NetState state, engine::__String* text) {
                reply = {true, state, text->getString()};
            },
            true);
        EXPECT_TRUE(pumpUntil([&reply] { return reply.done; })) << path;
        return reply;
    }
    // The raw form, as the login screens send: the reply's "result"[0]."userData"."userID".
    int accountLogin(const char* path, const std::string& body)
    {
        // Stays 0 when the reply holds no user id, which the tests read as a refused login.
        int userID = 0;
        bool done = false;
        NetManage::getInstance()->sendMessage(path, body.c_str(), [&](HttpClient*, HttpResponse* response) {
            // The raw form leaves the overlay to its handler, so it has to be hidden here.
            WaitOverlay::getInstance()->hide();
            const std::string text(response->getResponseData()->begin(), response->getResponseData()->end());
            const NetReply reply(path, text);
            reply.first().getObject("userData").getInt("userID", userID);
            std::string token;
            // Later posts carry the token of the newest login; a reply without one leaves the
            // present token in place.
            if (reply.first().getString("token", token)) {
                NetManage::getInstance()->setSessionToken(token);
            }
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&done] { return done; })) << path;
        return userID;
    }
    // The coins the server holds for the player.
    int serverCoins()
    {
        const Reply reply = request("user/data.lua", FormBody().add("userID", user->getUserID()).str());
        // -1 stands for a reply without the field, so it cannot be mistaken for a player with 0
        // coins.
        return NetReply("user/data.lua", reply.text).first().getObject("gamedata").intOr("jinbi", -1);
    }

    testsupport::ScriptServer server;
    UserData* user = nullptr;
};

TEST_F(GameServerRoundTripTest, ARealRequestDeliversTheBodyAndAClosedPortFailsQuickly)
{
    // The test has sent nothing yet: the state comes from what the player asks for by itself.
    EXPECT_TRUE(pumpUntil([this] { return user->getServerState() != 0; }));
    EXPECT_EQ(user->getServerState(), 2);

    const Reply time = request("ios/time.lua", "");
    EXPECT_EQ(time.state, NetState::Success);
    const NetReply parsed("ios/time.lua", time.text);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_TRUE(parsed.at(0)->IsInt());

    // From here on the requests meet a refused connection; the game server itself keeps running.
    NetManage::getInstance()->setServerUrl("http://127.0.0.1:" + std::to_string(closedPort()) + "/zrelease/");
    const auto start = std::chrono::steady_clock::now();
    const Reply closed = request("ios/time.lua", "");
    EXPECT_EQ(closed.state, NetState::Failed);
    EXPECT_EQ(closed.text, "");
    // Well under the 15 s that request() would wait, so a failure reported only by running into a
    // timeout would show.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}

TEST_F(GameServerRoundTripTest, APlayersValuesReachTheServerAndComeBackOnTheNextLogin)
{
    // The password holds a '&' on purpose. Encoded it travels as r1ce%26soup; sent raw it would
    // end at "r1ce" and open a new field.
    const std::string account = FormBody().add("username", "cook2024").add("password", "r1ce&soup").str();
    ASSERT_GT(accountLogin("user/register.lua", account + "&mail=a%40b"), 0);
    const int userID =
        accountLogin("user/user_login.lua", FormBody().append(account).add("uuid", user->getUuid()).str());
    ASSERT_GT(userID, 0);
    user->setUserID(userID);
    user->login(true);
    // An upload is scheduled only once the login's reply has been taken in, so the player's values
    // are compared after this.
    ASSERT_TRUE(pumpUntil([this] { return user->isUploadScheduled(); }));
    EXPECT_EQ(user->getTili(), 30);

    user->setName("a&b=c");
    user->addJinbi(25);
    // Uploads go out on scheduler steps, so the server is asked again and again until the 25 coins
    // are there. Clearing the store any earlier could lose them on both sides.
    EXPECT_TRUE(pumpUntil([this] { return serverCoins() == 25; }));

    // Another start of the game whose store lost both values: the server has them.
    hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("jinbi");
    hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey("user_name");
    // The new player object finds neither value in the store, so what is compared below can only
    // have come with the login.
    user = load();
    user->setUserID(userID);
    user->login(false);
    ASSERT_TRUE(pumpUntil([this] { return user->isUploadScheduled(); }));
    EXPECT_EQ(user->getJinbi(), 25);
    EXPECT_EQ(user->getName(), "a&b=c");
}

// The device that registers is trusted at once, by the key the server gave it: guesses at
// its account from this machine, sending its device id, never hold its first login up.
TEST_F(GameServerRoundTripTest, TheRegisteringDeviceIsTrustedByItsKeyNotItsId)
{
    // Starts a request through the given sender, waits for its reply and returns it parsed. It
    // takes the sender as a function because registration and stored login build their own bodies.
    const auto send = [this](const std::function<bool(const NetManage::ResponseHandler&)>& request) {
        std::string text;
        bool done = false;
        EXPECT_TRUE(request([&](HttpClient*, HttpResponse* response) {
            WaitOverlay::getInstance()->hide();
            text.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            done = true;
        }));
        EXPECT_TRUE(pumpUntil([&done] { return done; }));
        return NetReply(AccountLogin::kLoginPath, text);
    };
    const NetReply registered = send([](const NetManage::ResponseHandler& handler) {
        return AccountLogin::sendRegistration("cook2024", "r1ce&soup", "", handler);
    });
    AccountLogin::storeRegistered(registered.first(), "r1ce&soup");
    const std::string key = DeviceKey::stored();
    // At 6 bits a character, 22 characters hold 132 bits, while 21 would hold only 126.
    EXPECT_GE(key.size(), 22u) << "at least 128 bits";

    // The guesses name the registering device's own uuid but not its key, so an id alone must not
    // count as the device.
    for (int n = 0; n < 5; ++n) {
        const std::string guess = FormBody()
                                      .add("username", "cook2024")
                                      .add("password", "guess" + std::to_string(n))
                                      .add("uuid", user->getUuid())
                                      .str();
        EXPECT_EQ(accountLogin(AccountLogin::kLoginPath, guess), 0);
    }
    // The right password with the stored key gets through straight after five wrong ones.
    const NetReply login = send(AccountLogin::sendStoredLogin);
    int status = 0;
    ASSERT_TRUE(login.status(status));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(AccountLogin::accept(login.first(), false, "r1ce&soup"));
    EXPECT_EQ(DeviceKey::stored(), key) << "a trusted device keeps its key";

    // Without its key the same device is any other: the guesses hold it.
    hostkit::KeyValueDefaults::standardDefaults()->removeObjectForKey(DeviceKey::kField);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(accountLogin(AccountLogin::kLoginPath,
                      FormBody().add("username", "cook2024").add("password", "again" + std::to_string(n)).add("uuid", 5).str()),
            0);
    }
    // status still holds 1 from the login above, so the 0 compared next has to come from this
    // reply.
    ASSERT_TRUE(send(AccountLogin::sendStoredLogin).status(status));
    EXPECT_EQ(status, 0);
}

// A second device (or a switched account) logs in to a player with progress: it takes
// the server's copy, uploads none of its own values, and the first device is refused.
TEST_F(GameServerRoundTripTest, ASecondDeviceTakesTheServersCopyAndNeverWipesIt)
{
    const std::string account = FormBody().add("username", "cook2024").add("password", "r1ce&soup").str();
    ASSERT_GT(accountLogin("user/register.lua", account + "&mail="), 0);
    // Device A: the first login starts the player.
    const auto login = [&] {
        bool done = false;
        const std::string body = FormBody().append(account).add("uuid", user->getUuid()).str();
        NetManage::getInstance()->sendMessage("user/user_login.lua", body.c_str(),
            [&done](HttpClient*, HttpResponse* response) {
                WaitOverlay::getInstance()->hide();
                const std::string text(response->getResponseData()->begin(), response->getResponseData()->end());
                const NetReply reply("user/user_login.lua", text);
                EXPECT_TRUE(AccountLogin::accept(reply.first(), false, "r1ce&soup"));
                done = true;
            });
        ASSERT_TRUE(pumpUntil([&done] { return done; }));
        ASSERT_TRUE(pumpUntil([this] { return user->isUploadScheduled(); }));
    };
    user->setUserID(0);
    login();
    const int deviceA = user->getUuid();
    user->addJinbi(5000);
    user->addZuanshi(290);
    EXPECT_TRUE(pumpUntil([this] { return serverCoins() == 5000; }));

    // Device B: values of its own, another player's leftovers.
    hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
    // Another uuid makes this a different device. The values 7 and 3 differ from the server's, so
    // a leftover that was kept or added in would show in the sums below.
    store->setInteger("uuid", deviceA + 1);
    store->setInteger("jinbi", 7);
    store->setInteger("zuanshi", 3);
    const int otherPlayer = user->getUserID() + 1000;
    // The stored ids belong to a player 1000 above the real one, so the values in the store must
    // not be taken for this account's.
    store->setInteger("userID", otherPlayer);
    store->setInteger("sync_user", otherPlayer);
    user = load();
    login();
    EXPECT_EQ(user->getJinbi(), 5000);
    // 300 is the 290 added on device A and the 10 the player began with.
    EXPECT_EQ(user->getZuanshi(), 300);
    // Its upload ticks send nothing of the first-run values: the server keeps the progress.
    for (int tick = 0; tick < 3; ++tick) {
        engine::Director::getInstance()->getScheduler()->update(1.0f);
    }
    EXPECT_EQ(serverCoins(), 5000);
}

} // namespace
