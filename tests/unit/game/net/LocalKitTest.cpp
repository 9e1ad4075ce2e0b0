/*
 * Exercises the local kit from both ends: the plug-ins that AgentManager loads, and the settings
 * file, account store and analytics log they rest on. The kit has to be initialised before its
 * plug-ins are loaded, and answers arrive at a listener while login() is still running, so no test
 * here waits. A restart is played by destroying the kit and reopening the stored data. Refusals
 * are checked twice, by the result and by the captured log, which must name the problem without
 * showing a secret.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "hostkit/KeyValueDefaults.h"
#include "hostkit/StoreWrapper.h"
#include "hostkit/chankit/LocalAnalyticsPlugin.h"
#include "hostkit/chankit/LocalUserPlugin.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/game/net/ChannelTestSupport.h"

namespace {

using chankit::framework::AgentManager;
using chankit::framework::LocalUserPlugin;
using chankit::framework::ProtocolUser;
using testsupport::LogCapture;

// Notes what the user plug-in answers.
class Answers : public chankit::framework::UserActionListener {
public:
    // The message text is not kept.
    void onActionResult(ProtocolUser* plugin, int result, const char*) override
    {
        codes.push_back(result);
        userIds.push_back(plugin->getUserID());
    }
    std::vector<int> codes;
    std::vector<std::string> userIds;
};

class LocalKitTest : public channeltest::ChannelTest {
protected:
    // The local kit loaded as the game loads it.
    ProtocolUser* loadLocalKit()
    {
        // init() has to come first: before it loadAllPlugins() loads nothing and getUserPlugin()
        // is null. The four short values are not of the proper key forms, which is logged but does
        // not stop the loading.
        AgentManager* agent = AgentManager::getInstance();
        agent->init("k", "s", "p", "u");
        agent->loadAllPlugins();
        // The listener is a member of the fixture, and TearDown() destroys the kit before the
        // member goes. It collects over several loads, so a later login is read with back().
        agent->getUserPlugin()->setActionListener(&answers);
        return agent->getUserPlugin();
    }

    Answers answers;
};

TEST_F(LocalKitTest, LoginSucceedsAtOnceWithALocalAccountKeptAcrossRestarts)
{
    ProtocolUser* user = loadLocalKit();
    EXPECT_EQ(AgentManager::getInstance()->getChannelId(), "linux01");
    EXPECT_FALSE(user->isLogined());
    user->login();
    // No wait is needed: the answer is noted before login() returns.
    ASSERT_EQ(answers.codes, std::vector<int>{chankit::framework::UserResult::LoginSucceeded});
    const std::string account = answers.userIds[0];
    // "lk" and 128 random bits in hex.
    EXPECT_EQ(account.size(), 34u);
    EXPECT_EQ(account.rfind("lk", 0), 0u);
    EXPECT_EQ(account.find_first_not_of("0123456789abcdef", 2), std::string::npos);
    EXPECT_EQ(user->getUserID(), account);

    // A new process, a new kit: the same account.
    AgentManager::destroyInstance();
    // The store is opened again from its file, so the account has to have been saved and not
    // merely held in memory.
    settingstest::FreshFolders::restart();
    loadLocalKit()->login();
    EXPECT_EQ(answers.userIds.back(), account);
    EXPECT_EQ(hostkit::KeyValueDefaults::standardDefaults()->stringForKey(LocalUserPlugin::kAccountKey, ""), account);

    // An account made before ids grew to 128 bits stays the player's.
    hostkit::KeyValueDefaults::standardDefaults()->setString(LocalUserPlugin::kAccountKey, "lk0123456789abcdef");
    AgentManager::destroyInstance();
    loadLocalKit()->login();
    EXPECT_EQ(answers.userIds.back(), "lk0123456789abcdef");
}

TEST_F(LocalKitTest, AMalformedStoredAccountIsReplacedAndAMissingChannelFailsTheLogin)
{
    // '&' and '=' would break up a form body if the id were sent on unencoded.
    hostkit::KeyValueDefaults::standardDefaults()->setString(LocalUserPlugin::kAccountKey, "a&b=c");
    LogCapture log;
    loadLocalKit()->login();
    EXPECT_TRUE(log.contains("stored local account is malformed"));
    EXPECT_NE(answers.userIds.back(), "a&b=c");
    EXPECT_EQ(answers.userIds.back().rfind("lk", 0), 0u);

    writeServices(R"({"chankit.channelId": ""})");
    // The AgentManager is the same one that has just logged in, so isLogined() being false below
    // shows that the failed login leaves nothing of the earlier one.
    ProtocolUser* user = loadLocalKit();
    user->login();
    EXPECT_EQ(answers.codes.back(), chankit::framework::UserResult::LoginFailed);
    EXPECT_FALSE(user->isLogined());
    EXPECT_TRUE(log.contains("no channel id is configured"));
}

TEST_F(LocalKitTest, NothingLoadsBeforeInitAndKeysOfTheWrongFormAreNamedNotShown)
{
    LogCapture log;
    AgentManager* agent = AgentManager::getInstance();
    // Loading without init() is harmless: no plug-in appears and the channel id stays empty.
    agent->loadAllPlugins();
    EXPECT_EQ(agent->getUserPlugin(), nullptr);
    EXPECT_EQ(agent->getChannelId(), "");

    // Each value breaks its form and holds a piece that is easy to search for, so the log can be
    // checked for the value itself as well as for the warning.
    agent->init("not-a-key-XYZ", "SECRETSECRET", "lowercaseprivate", "");
    EXPECT_TRUE(log.contains("the app key is not of its form"));
    EXPECT_TRUE(log.contains("the app secret is not of its form"));
    EXPECT_TRUE(log.contains("the private key is not of its form"));
    EXPECT_FALSE(log.contains("XYZ"));
    EXPECT_FALSE(log.contains("SECRETSECRET"));
    agent->loadAllPlugins();
    EXPECT_NE(agent->getUserPlugin(), nullptr);
    EXPECT_NE(agent->getPushPlugin(), nullptr);
    EXPECT_NE(agent->getAnalyticsPlugin(), nullptr);

    // The forms exclude each other, so a value put in the wrong place is noticed: an app key is 36
    // characters of capital hex in groups of 8-4-4-4-12, a secret 32 small hex digits, a private
    // key 32 capital ones.
    struct Case {
        const char* text;
        bool appKey, secret, privateKey;
    };
    // The third text has a 0 in place of the first hyphen and so keeps the length of 36: the
    // hyphens' places are checked too. The sixth is a private key one digit short.
    const std::vector<Case> cases = {
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", true, false, false},
        {"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", false, false, false},
        {"0A1B2C3D04E5F-6071-8293-A4B5C6D7E8F9", false, false, false},
        {"0123456789abcdef0123456789abcdef", false, true, false},
        {"0123456789ABCDEF0123456789ABCDEF", false, false, true},
        {"0123456789ABCDEF0123456789ABCDE", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AgentManager::isAppKeyForm(c.text), c.appKey);
        EXPECT_EQ(AgentManager::isAppSecretForm(c.text), c.secret);
        EXPECT_EQ(AgentManager::isPrivateKeyForm(c.text), c.privateKey);
    }
}

TEST_F(LocalKitTest, TheAnalyticsPluginWritesOneLinePerReport)
{
    loadLocalKit();
    chankit::framework::ProtocolAnalytics* analytics = AgentManager::getInstance()->getAnalyticsPlugin();
    // Only sets a value and writes no line, so four lines are expected from five calls.
    analytics->setSessionContinueMillis(15000);
    analytics->logTimedEventBegin("Load");
    const std::map<std::string, std::string> params{{"where", "menu"}};
    analytics->logEvent("login", &params);
    analytics->logError("login", "fail");
    // No "Unload" was begun; the end is written all the same, since the plug-in does not pair the
    // two.
    analytics->logTimedEventEnd("Unload");

    const std::vector<channeltest::SinkLine> lines = channeltest::sinkLines();
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {{"timedEventBegin", "Load"}, {"event", "login"},
        {"error", "login"}, {"timedEventEnd", "Unload"}};
    // at() throws when a member is missing, which fails the test instead of comparing with an
    // empty text.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].at("service"), "chankit");
        EXPECT_EQ(lines[i].at("event"), expected[i].first);
        EXPECT_EQ(lines[i].at("id"), expected[i].second);
    }
    // Parameters are written with the prefix "param.", which keeps them apart from the line's own
    // members such as "event" and "id".
    EXPECT_EQ(lines[1].at("param.where"), "menu");
    EXPECT_EQ(lines[2].at("message"), "fail");
    // The interval is no part of the common interface, hence the cast; it holds because this kit
    // loads the local plug-in.
    EXPECT_EQ(static_cast<chankit::framework::LocalAnalyticsPlugin*>(analytics)->sessionContinueMillis(), 15000);
}

TEST_F(LocalKitTest, TheSinkKeepsOddTextOnOneLineRefusesOtherEncodingsAndIsPrivate)
{
    using hostkit::AnalyticsSink;
    LogCapture log;
    // The line break inside the label has to be written escaped, or getline() would split this
    // report in two.
    EXPECT_TRUE(AnalyticsSink::append("usage", "event", {{"label", "a \"quoted\"\nline\t人数"}}));
    // The bytes 0xFF and 0xFE occur nowhere in UTF-8. The whole report is refused, not just the
    // label, so three calls leave two lines.
    EXPECT_FALSE(AnalyticsSink::append("usage", "event", {{"label", std::string("bad \xff\xfe byte")}}));
    EXPECT_TRUE(log.contains("not UTF-8"));
    EXPECT_TRUE(AnalyticsSink::append("usage", "start", {}));

    const std::vector<channeltest::SinkLine> lines = channeltest::sinkLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("label"), "a \"quoted\"\nline\t人数");
    EXPECT_EQ(lines[1].at("event"), "start");
    // stoll() also shows that the time is a whole number, since sinkLines() gives "?" for a
    // fraction.
    EXPECT_GT(std::stoll(lines[1].at("time")), 1700000000LL);
    struct stat info {};
    ASSERT_EQ(stat(AnalyticsSink::path().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LocalKitTest, TheSinkMovesAFullLogAsideKeepingOneOldFile)
{
    using hostkit::AnalyticsSink;
    const std::string file = AnalyticsSink::path();
    const std::string old = file + AnalyticsSink::kOldSuffix;
    // Makes a log of exactly the given size, one long line ending in its line break, which saves
    // writing thousands of reports. The mark tells later which filling a file came from.
    const auto fill = [&](char mark, long long size) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << std::string(static_cast<std::size_t>(size - 1), mark) << '\n';
    };
    const auto sizeOf = [](const std::string& path) {
        struct stat info {};
        // -1 means there is no such file, which an empty one (0) does not.
        return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1LL;
    };

    // A line that still fits is appended.
    fill('a', AnalyticsSink::kMaxBytes - 200);
    // 200 bytes are free and a report without fields needs fewer, so no old file may appear yet.
    ASSERT_TRUE(AnalyticsSink::append("usage", "start", {}));
    EXPECT_EQ(sizeOf(old), -1);
    const long long full = sizeOf(file);
    EXPECT_GT(full, AnalyticsSink::kMaxBytes - 200);
    EXPECT_LE(full, AnalyticsSink::kMaxBytes);

    // The next one would pass the limit: the log moves aside whole and starts afresh.
    ASSERT_TRUE(AnalyticsSink::append("usage", "event", {{"id", "x"}, {"label", std::string(300, 'y')}}));
    EXPECT_EQ(sizeOf(old), full);
    std::vector<channeltest::SinkLine> lines = channeltest::sinkLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("id"), "x");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The fresh log has to get its narrow permissions again, as it is a new file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Only one old file is kept: the next rotation replaces it.
    fill('b', AnalyticsSink::kMaxBytes);
    // The log is exactly at its limit, so even the shortest report moves it aside.
    ASSERT_TRUE(AnalyticsSink::append("usage", "start", {}));
    EXPECT_EQ(sizeOf(old), AnalyticsSink::kMaxBytes);
    std::ifstream in(old);
    // The first rotation left a file full of 'a'; a 'b' at the front shows that it was replaced
    // and not added to.
    EXPECT_EQ(in.get(), 'b');
    lines = channeltest::sinkLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("event"), "start");
}

TEST_F(LocalKitTest, TheDataFoldersSettingsOverrideThePlaceholdersAndBadOnesAreRefused)
{
    // The bundle's placeholders stand where the data folder says nothing.
    writeServices(R"({"chankit.channelId": "store7", "_note": "ignored", "chankit.appKey": 42})");
    const hostkit::ServiceSettings& settings = hostkit::ServiceSettings::shared();
    EXPECT_EQ(settings.value("chankit.channelId"), "store7");
    EXPECT_EQ(settings.value("chankit.appKey"), "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(settings.has("_note"));
    EXPECT_EQ(settings.value("no.such.key"), "");

    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // The first lacks its closing brace. The third is sound JSON of about 70 KB, so only its size
    // can have it refused. "linux01" then comes from the bundle, as writeServices() has
    // overwritten the file from SetUp().
    const std::vector<Case> cases = {
        {"not JSON", R"({"chankit.channelId": "x")", "are not JSON"},
        {"not an object", R"(["chankit.channelId"])", "not a JSON object"},
        {"too large", "{\"a\": \"" + std::string(70 * 1024, 'x') + "\"}", "at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One capture for each case, so a message logged for an earlier file cannot satisfy a
        // later one.
        LogCapture log;
        writeServices(c.text);
        EXPECT_EQ(hostkit::ServiceSettings::shared().value("chankit.channelId"), "linux01");
        EXPECT_TRUE(log.contains(c.logged));
    }

    LogCapture log;
    writeServices(R"({"chankit.appSecret": "0123456789abcdef0123456789abcdef"})");
    // After writeServices(), which sets 0600 itself. The change still counts because reload() does
    // not read the file: that happens at the next use of shared().
    chmod((hostkit::Folders::documentsPath() + hostkit::ServiceSettings::kFileName).c_str(), 0644);
    // Wide permissions bring a warning, not a refusal: the value is used, but must not appear in
    // the log.
    EXPECT_EQ(hostkit::ServiceSettings::shared().value("chankit.appSecret"), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(log.contains("can be read by other users"));
    EXPECT_FALSE(log.contains("0123456789abcdef"));
}

TEST_F(LocalKitTest, OnlyTheLocalStoreWrapperIsFoundByName)
{
    const hostkit::StoreWrapper* wrapper = hostkit::StoreWrapper::classNamed(hostkit::StoreWrapper::kClassName);
    ASSERT_NE(wrapper, nullptr);
    // These calls have no result to compare; the test asks only that the wrapper takes them and
    // returns.
    wrapper->applicationDidFinishLaunching({{"application", this}});
    wrapper->handleOpenURL("savlen://open");
    wrapper->supportedInterfaceOrientations(this, nullptr);
    EXPECT_EQ(hostkit::StoreWrapper::classNamed("OtherSdkWrapper"), nullptr);
}

} // namespace
