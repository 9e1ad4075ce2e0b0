/*
 * Drives the channel plug-in layer with a recording kit: a test loads the plug-ins, lets the kit's
 * user or push plug-in answer with a result code, and checks what follows. RecordingChannelKit
 * keeps the calls made to the kit, while the fixture's net and hookCalls hold the game server
 * requests and the calls to the screens. PluginChannel and Push are singletons that keep what a
 * load gave them until it is unloaded or they are destroyed, so the tests make their kit first and
 * load after.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "game/net/FormBody.h"
#include "game/base/VersionStrings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingChannelKit.h"
#include "tests/unit/game/net/ChannelTestSupport.h"

namespace {

using testsupport::LogCapture;
using testsupport::RecordingChannelKit;
using Strings = std::vector<std::string>;

class PluginChannelTest : public channeltest::ChannelTest {
protected:
    // Loads the kit's plug-ins through the bridge with the recording hooks, then forgets
    // what the loading itself did.
    void loadWith(RecordingChannelKit& kit)
    {
        // Set before the load, because loading already calls the user plug-in (hideToolBar in the
        // first test).
        kit.supported = {"showToolBar", "hideToolBar", "submitLoginGameRole"};
        PluginChannel::getInstance()->setRootHooks(recordingHooks());
        channelLoadPlugins();
        // Emptied so that tests can compare whole lists. pushCalls is not emptied and still holds
        // the startPush of the load.
        kit.userCalls.clear();
        kit.analyticsCalls.clear();
    }
    static PluginChannel* channel() { return PluginChannel::getInstance(); }
};

TEST_F(PluginChannelTest, LoadingStartsTheKitWithTheConfiguredKeysAndRegistersTheListeners)
{
    RecordingChannelKit kit("linux01");
    kit.supported = {"hideToolBar"};
    LogCapture log;
    EXPECT_FALSE(channelPluginsLoaded);
    channelLoadPlugins();

    EXPECT_EQ(kit.loads, 1);
    EXPECT_EQ(kit.keys.appKey, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(kit.keys.appSecret, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(kit.keys.privateKey, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(kit.keys.loginServerUrl, "http://kit.test/api/OauthLoginDemo/Login.php");
    EXPECT_EQ(kit.user->getActionListener(), channel());
    EXPECT_EQ(kit.push->getActionListener(), Push::getInstance());
    EXPECT_EQ(kit.analyticsCalls,
        (Strings{"setCaptureUncaughtException true", "setSessionContinueMillis 15000", "logTimedEventBegin Load"}));
    EXPECT_EQ(kit.pushCalls, Strings{"startPush"});
    EXPECT_EQ(kit.userCallNames(), Strings{"hideToolBar"});
    EXPECT_TRUE(channelPluginsLoaded);

    int announced = 0;
    for (const std::string& line : log.lines()) {
        // Counted line by line, because contains could not tell one announcement from the two that
        // a single load writes.
        announced += line.find("Load plugins invoked") != std::string::npos ? 1 : 0;
        // The keys are secrets: no log line carries one.
        for (const char* secret : {"0A1B2C3D", "0123456789abcdef", "0123456789ABCDEF", "kit.test"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
    EXPECT_EQ(announced, 2);

    channel()->unloadPlugins();
    EXPECT_EQ(chankit::framework::AgentManager::getInstance()->getUserPlugin(), nullptr);
    // The services file is written before each load, which reads it: a server address gets the
    // path of Login.php added, while an empty one stays empty and is logged. The second load has
    // no unload before it, and the kit still receives the new keys.
    for (const auto& [server, url] :
        std::vector<std::pair<std::string, std::string>>{{"http://kit.test/",
                                                             "http://kit.test/api/OauthLoginDemo/Login.php"},
            {"", ""}}) {
        writeServices(R"({"chankit.loginServer": ")" + server + "\"}");
        channelLoadPlugins();
        EXPECT_EQ(kit.keys.loginServerUrl, url);
    }
    EXPECT_TRUE(log.contains("no login server is configured"));
    channel()->unloadPlugins();
    EXPECT_FALSE(channelPluginsLoaded);
    EXPECT_TRUE(log.contains("Unload plugins invoked"));
    // The kept push plug-in went with the others.
    Push::getInstance()->startPush();
    EXPECT_EQ(Push::getInstance()->getPlugin(), nullptr);
}

TEST_F(PluginChannelTest, LoginWithTheChannelsIdSendsOneGameServerLoginThenShowsTheToolBar)
{
    RecordingChannelKit kit("linux01");
    loadWith(kit);
    channelLogin();
    EXPECT_EQ(kit.userCallNames(), Strings{"login"});
    EXPECT_EQ(kit.analyticsCalls, Strings{"logEvent login no params"});

    // A space and an ampersand have their own meaning in a form body, so this id shows that it is
    // encoded as FormBody does it and not put in raw.
    kit.userId = "kit user&1";
    kit.user->answer(chankit::framework::UserResult::LoginSucceeded, "ok");
    ASSERT_EQ(net.paths(), Strings{"user/user_login.lua"});
    // The password is the channel the kit was made with, linux01, not something the player typed.
    EXPECT_EQ(net.body(0),
        FormBody().add("username", "kit user&1").add("password", "linux01").add("uuid", user->getUuid()).str());
    EXPECT_TRUE(WaitOverlay::getInstance()->isShown());
    // The login call from before is still in the list, so the tool bar is entry 1.
    ASSERT_EQ(kit.userCalls.size(), 2u);
    EXPECT_EQ(kit.userCalls[1].name, "showToolBar");
    EXPECT_EQ(kit.userCalls[1].arguments, Strings{"1"});

    // The reply goes to the start screen's handler.
    net.answer(0, R"({"result":[{"status":1}]})");
    EXPECT_EQ(hookCalls, Strings{"loginReply"});
}

TEST_F(PluginChannelTest, TheChannelDecidesRoleSubmissionAndTheServerLogin)
{
    // What one successful login should cause on a channel: the kit calls in their order, the
    // number of game server requests, and the hooks run.
    struct Case {
        const char* channel;
        Strings kitCalls;
        size_t requests;
        Strings hooks;
    };
    // 999999 starts the loading without asking the game server, 000255 submits the role before its
    // server login, and linux01 just logs in.
    const std::vector<Case> cases = {
        {"999999", {"showToolBar"}, 0, {"startLoad"}},
        {"000255", {"submitLoginGameRole", "showToolBar"}, 1, {}},
        {"linux01", {"showToolBar"}, 1, {}},
    };
    // These reach the kit as text: 731 as roleId, Mei as roleName and 12 as roleLevel.
    user->setUserID(731);
    user->setName("Mei");
    user->setGuankaTh(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        RecordingChannelKit kit(c.channel);
        loadWith(kit);
        // The kit is new in each turn, but the fixture gathers requests and hook calls across
        // turns.
        net.clear();
        hookCalls.clear();
        kit.user->answer(chankit::framework::UserResult::LoginSucceeded, "");
        EXPECT_EQ(kit.userCallNames(), c.kitCalls);
        EXPECT_EQ(net.count(), c.requests);
        EXPECT_EQ(hookCalls, c.hooks);
        if (std::string(c.channel) == "000255") {
            // The player's own role, not fixed test values.
            const std::map<std::string, std::string> role{{"roleId", "731"}, {"roleName", "Mei"}, {"roleLevel", "12"},
                {"zoneId", "1"}, {"zoneName", "1"}, {"dataType", "1"}, {"ext", "login"}};
            EXPECT_EQ(kit.userCalls[0].map, role);
        }
        // The kit ends with this turn of the loop. The singletons go before it, so that they don't
        // keep its plug-ins and the next channel starts with new ones.
        PluginChannel::destroyInstance();
        Push::destroyInstance();
    }
}

TEST_F(PluginChannelTest, EachResultCodeHasItsEffect)
{
    // startScreen says whether the start screen is up when the code arrives; the other members are
    // what the code should cause.
    struct Case {
        int code;
        bool startScreen;
        Strings hooks;
        Strings analytics;
        Strings kitCalls;
        size_t requests;
    };
    // 2, 7 and 15 hide the tool bar and go back to the beginning; 3, 5 and 6 log a failed login,
    // with a prompt for 3; 12 asks to exit. Code 2 is the one answered without a start screen, and
    // then no server login is sent.
    const std::vector<Case> cases = {
        {2, false, {"backToBegin"}, {}, {"hideToolBar"}, 0},
        {3, true, {"prompt 连接超时，请检查网络"}, {"logError login fail"}, {}, 0},
        {5, true, {}, {"logError login fail"}, {}, 0},
        {6, true, {}, {"logError login fail"}, {}, 0},
        {7, true, {"backToBegin"}, {}, {"hideToolBar"}, 0},
        {15, true, {"backToBegin"}, {}, {"hideToolBar"}, 0},
        {12, true, {"exit"}, {}, {}, 0},
    };
    RecordingChannelKit kit("linux01");
    loadWith(kit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Has to be set before the answer, which is handled within that call.
        startScreen = c.startScreen;
        hookCalls.clear();
        kit.userCalls.clear();
        kit.analyticsCalls.clear();
        kit.user->answer(c.code, "");
        EXPECT_EQ(hookCalls, c.hooks);
        EXPECT_EQ(kit.analyticsCalls, c.analytics);
        EXPECT_EQ(kit.userCallNames(), c.kitCalls);
        // net is not cleared between the cases, which works because each of them expects 0
        // requests. A case that sends one would need a clear.
        EXPECT_EQ(net.count(), c.requests);
    }
    // These codes have no effect. The lists are left as code 12, the last case, filled them, so
    // its "exit" is the one hook call expected below.
    for (const int code : {0, 1, 4, 8, 9, 10, 11, 13, 14, 16, -1, 99}) {
        SCOPED_TRACE(code);
        kit.user->answer(code, "whatever");
    }
    EXPECT_EQ(kit.userCalls.size(), 0u);
    EXPECT_EQ(net.count(), 0u);
    EXPECT_EQ(hookCalls, Strings{"exit"});
}

TEST_F(PluginChannelTest, TheKitsMessageIsLoggedByCodeOnly)
{
    RecordingChannelKit kit("linux01");
    loadWith(kit);
    LogCapture log;
    // The same marker is in the user and the push message, so one search of the log covers both.
    kit.user->answer(5, "token=s3cr3t-user-token");
    kit.push->answer(chankit::framework::PushResult::MessageReceived, "push body s3cr3t");
    EXPECT_TRUE(log.contains("PluginChannel, onActionResult:5"));
    EXPECT_TRUE(log.contains("Push::onActionResult"));
    EXPECT_FALSE(log.contains("s3cr3t"));
}

TEST_F(PluginChannelTest, WithoutPluginsEveryOperationDoesNothing)
{
    RecordingChannelKit kit("linux01", {false, false, false});
    loadWith(kit);
    // The flag tells that the loading ran, not that it found a plug-in.
    EXPECT_TRUE(channelPluginsLoaded);
    channelLogin();
    channel()->showToolBar(1);
    channel()->hideToolBar();
    channel()->submitLoginGameRole();
    Push::getInstance()->startPush();
    Analytics::getInstance()->logEvent("x");
    EXPECT_EQ(channel()->getUserId(), "");
    EXPECT_FALSE(channel()->isFunctionSupported("showToolBar"));
    EXPECT_TRUE(kit.userCalls.empty());
    // loadWith does not empty this list, so it also shows that the loading started no push.
    EXPECT_TRUE(kit.pushCalls.empty());
    EXPECT_TRUE(kit.analyticsCalls.empty());
    EXPECT_EQ(net.count(), 0u);
}

TEST_F(PluginChannelTest, WithoutTheShellsHooksALoginOnlyEndsTheWait)
{
    RecordingChannelKit kit("linux01");
    // Loaded directly, because loadWith would set the recording hooks.
    channelLoadPlugins();
    kit.user->answer(chankit::framework::UserResult::LoginSucceeded, "");
    // No start screen is known: back to the start, which nothing does yet.
    EXPECT_EQ(net.count(), 0u);

    // With hasStartScreen alone the login is sent, and its reply, which has no handler to go to,
    // still takes the wait overlay down.
    PluginChannel::RootHooks hooks;
    hooks.hasStartScreen = [] { return true; };
    channel()->setRootHooks(hooks);
    kit.user->answer(chankit::framework::UserResult::LoginSucceeded, "");
    ASSERT_EQ(net.count(), 1u);
    EXPECT_TRUE(WaitOverlay::getInstance()->isShown());
    net.answer(0, "{}");
    EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
}

// Code 12 leaves the process only once the settings store is closed: its journal is
// folded into the database file.
TEST_F(PluginChannelTest, ExitPageEndsTheProcessWithStatusZeroAfterClosingTheStore)
{
    // Forked as it stands, so the child writes into this test's data folder; the
    // store is closed first, so the child opens its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string database = folders.databasePath();
    settingstest::FreshFolders::restart();
    // The child reaches _Exit(3) if the answer returns, so an exit that did not happen shows as
    // status 3. The kit and the plug-ins are made inside the child and leave the parent's
    // singletons alone.
    EXPECT_EXIT(
        {
            RecordingChannelKit kit("linux01");
            channelLoadPlugins();
            engine::UserDefault::getInstance()->setIntegerForKey("jinbi", 4321);
            kit.user->answer(chankit::framework::UserResult::ExitPageConfirmed, "");
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
    struct stat info {};
    // SQLite removes the -wal file when the last connection closes properly, so finding one means
    // that the process ended with the store open.
    EXPECT_NE(stat((database + "-wal").c_str(), &info), 0) << "the store was left open";
    // Opens the store anew in the parent, which never set 4321 itself: the value can come only
    // from the file the child wrote.
    settingstest::FreshFolders::restart();
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("jinbi", 0), 4321);
}

TEST_F(PluginChannelTest, TheFreeFunctionsGiveTheBuildsAnswers)
{
    EXPECT_TRUE(isOnlineVersion());
    // The argument does not matter for the version: "9.9" and null both give the bundle's.
    // getGameName and getChannelName hand their argument back, with null as an empty string.
    EXPECT_EQ(getVersionCode("9.9"), bundleVersion());
    EXPECT_EQ(getVersionName(nullptr), bundleVersion());
    EXPECT_EQ(getGameName("食客"), "食客");
    EXPECT_EQ(getChannelName("ios"), "ios");
    EXPECT_EQ(getChannelName(nullptr), "");
}

} // namespace
