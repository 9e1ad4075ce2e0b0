/*
 * Checks the path from the game's tongji functions through SDKUtil to the usage analytics service.
 * A test writes settings where it needs its own, calls initUtil, sends reports and then reads back
 * the lines the service left in its sink. SDKUtil::initUtil has to come first, since it starts the
 * service and reads the online switches. The start itself is the first line in the sink, so
 * reports begin at index 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "game/net/SDKUtil.h"
#include "game/net/TongjiFunctions.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/game/net/ChannelTestSupport.h"

// Declared outside the unnamed namespace, where it would be a different type from the one SDKUtil
// uses. Only pointers to it are needed here, so it can stay incomplete.
class RootViewController;

namespace {

using channeltest::SinkLine;
using channeltest::sinkLines;
using testsupport::LogCapture;

class AnalyticsBridgeTest : public channeltest::ChannelTest {
protected:
    // A made-up address that serves just to recognise the pointer again; there is no object behind
    // it, so it must not be dereferenced.
    static RootViewController* someController() { return reinterpret_cast<RootViewController*>(0x1000); }
};

TEST_F(AnalyticsBridgeTest, InitStartsTheServiceAndReadsTheOnlineSwitches)
{
    struct Case {
        const char* settings;
        bool offers, ischa, isbanner;
    };
    // A switch is on for exactly "1": "true" and " 1" with a space both read as off. The second
    // case flips all three values, so switches kept from the first initUtil would fail.
    const std::vector<Case> cases = {
        {R"({"analytics.online.offers": "1", "analytics.online.ischa": "0", "analytics.online.isbanner": "1"})", true,
            false, true},
        {R"({"analytics.online.offers": "true", "analytics.online.ischa": "1", "analytics.online.isbanner": " 1"})",
            false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Position 1 is just behind the opening brace, so the key becomes the first member, and
        // its trailing comma joins it to the rest.
        writeServices(std::string(c.settings).insert(1, R"("analytics.appKey": "0123456789abcdef01234567",)"));
        SDKUtil::initUtil(someController());
        EXPECT_TRUE(hostkit::UsageAnalytics::isStarted());
        EXPECT_EQ(SDKUtil::offers(), c.offers);
        EXPECT_EQ(SDKUtil::ischa(), c.ischa);
        EXPECT_EQ(SDKUtil::isbanner(), c.isbanner);
    }
    EXPECT_EQ(SDKUtil::rootViewController(), someController());
    // No GL view in this test: no frame.
    EXPECT_EQ(SDKUtil::frameSize().width, 0.0f);
    EXPECT_EQ(sinkLines().front().at("event"), "start");
}

TEST_F(AnalyticsBridgeTest, WithoutAnAppKeyTheServiceStaysOffAndReportsAreDropped)
{
    writeServices(R"({"analytics.appKey": ""})");
    // The Director takes the log over when it is made; it is made first.
    engine::Director::getInstance();
    LogCapture log;
    SDKUtil::initUtil(nullptr);
    tongjiEvent("shengjicishu", "x");
    tongjiStartLevel("guan_1");
    EXPECT_FALSE(hostkit::UsageAnalytics::isStarted());
    EXPECT_FALSE(SDKUtil::offers());
    EXPECT_TRUE(log.contains("no app key is configured"));
    EXPECT_TRUE(log.contains("event dropped"));
    EXPECT_TRUE(sinkLines().empty());
}

TEST_F(AnalyticsBridgeTest, LevelsAndEventsReachTheServiceAsGiven)
{
    SDKUtil::initUtil(nullptr);
    tongjiStartLevel("guan_3");
    tongjiFinishLevel("guan_3");
    tongjiFailLevel("guan_4");
    tongjiEvent("shengjicishu", "升级锅");
    tongjiEvent(nullptr, nullptr);

    const std::vector<SinkLine> lines = sinkLines();
    // One line for the start and five for the reports.
    ASSERT_EQ(lines.size(), 6u);
    // Each entry holds the event name, a field to look up and the value expected there. The event
    // with null arguments must arrive with an empty id.
    const std::vector<std::vector<std::string>> expected = {{"startLevel", "level", "guan_3"},
        {"finishLevel", "level", "guan_3"}, {"failLevel", "level", "guan_4"}, {"event", "label", "升级锅"},
        {"event", "id", ""}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i + 1].at("service"), "usage");
        EXPECT_EQ(lines[i + 1].at("event"), expected[i][0]);
        EXPECT_EQ(lines[i + 1].at(expected[i][1]), expected[i][2]);
    }
    // The table above checks just the label of this event, so its id is checked here.
    EXPECT_EQ(lines[4].at("id"), "shengjicishu");
}

TEST_F(AnalyticsBridgeTest, AnEventOncePerInstallIsReportedOnceEvenAfterARestart)
{
    SDKUtil::initUtil(nullptr);
    tongjiEventOnce("guankarenshu", "第1关进入", "guanka_fist_1");
    tongjiEventOnce("guankarenshu", "第1关进入", "guanka_fist_1");
    // The once-mark has to come back from the stored settings, not from memory.
    settingstest::FreshFolders::restart();
    tongjiEventOnce("guankarenshu", "第1关进入", "guanka_fist_1");
    tongjiEventOnce("guankarenshu", "第2关进入", "guanka_fist_2");

    std::vector<std::string> labels;
    for (const SinkLine& line : sinkLines()) {
        if (line.at("event") == "event") {
            labels.push_back(line.at("label"));
        }
    }
    // The reported label is the given one with 人数 appended. Three calls with the first key leave
    // one line, and the second key has its own.
    EXPECT_EQ(labels, (std::vector<std::string>{"第1关进入人数", "第2关进入人数"}));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("guanka_fist_2", false));

    LogCapture log;
    tongjiEventOnce("guankarenshu", "x", "");
    EXPECT_TRUE(log.contains("has no once-key"));
}

} // namespace
