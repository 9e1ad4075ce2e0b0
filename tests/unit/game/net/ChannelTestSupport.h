/*
 * Gives the channel and kit tests a common footing: a fixture that starts with a loaded player, an
 * empty request record and known service settings, and a reader that turns the analytics log back
 * into maps. The hooks it hands out append to one shared list, so a test can check the order of
 * calls as well as their number. The bridge and kit singletons outlive a single test, so the
 * fixture drops them at the end and the next test builds its own.
 */
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "game/net/Analytics.h"
#include "game/net/ChannelFunctions.h"
#include "game/net/PluginChannel.h"
#include "game/net/Push.h"
#include "hostkit/AnalyticsSink.h"
#include "hostkit/Folders.h"
#include "hostkit/ServiceSettings.h"
#include "hostkit/UsageAnalytics.h"
#include "hostkit/chankit/AgentManager.h"
#include "tests/unit/game/player/UserDataTestSupport.h"

namespace channeltest {

// One line of the analytics sink, its members as text (numbers included).
using SinkLine = std::map<std::string, std::string>;

// Reads the whole log from disk at each call, in the order written. A log that does not exist
// gives an empty vector, and a line that is not a JSON object is kept under "unparsed", so it
// still counts in size().
inline std::vector<SinkLine> sinkLines()
{
    std::vector<SinkLine> lines;
    std::ifstream in(hostkit::AnalyticsSink::path());
    std::string text;
    while (std::getline(in, text)) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        SinkLine line;
        if (document.IsObject()) {
            for (const auto& member : document.GetObject()) {
                // Whole numbers become decimal text (42 gives "42"); a bool, null, fraction or
                // nested value becomes "?". A name met twice keeps its last value.
                line[member.name.GetString()] = member.value.IsString() ? member.value.GetString()
                    : member.value.IsInt64()                            ? std::to_string(member.value.GetInt64())
                                                                        : "?";
            }
        } else {
            line["unparsed"] = text;
        }
        lines.push_back(line);
    }
    return lines;
}

// A fresh player and settings store, server requests recorded, service settings of the
// test's choosing, and every bridge and kit singleton forgotten afterwards.
class ChannelTest : public userdatatest::UserDataTest {
protected:
    void SetUp() override
    {
        user = load();
        // After load(), so that whatever loading sent is not counted as the test's.
        net.clear();
        WaitOverlay::getInstance()->setPresenter([] {}, [] {});
        writeServices(R"({"chankit.appKey": "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
            "chankit.appSecret": "0123456789abcdef0123456789abcdef",
            "chankit.privateKey": "0123456789ABCDEF0123456789ABCDEF",
            "chankit.loginServer": "http://kit.test", "chankit.channelId": "linux01",
            "analytics.appKey": "0123456789abcdef01234567"})");
    }
    void TearDown() override
    {
        PluginChannel::destroyInstance();
        Push::destroyInstance();
        Analytics::destroyInstance();
        chankit::framework::AgentManager::destroyInstance();
        hostkit::UsageAnalytics::reset();
        hostkit::ServiceSettings::reload();
        channelPluginsLoaded = false;
    }

    // The data folder's service settings (owner-only, as an installer leaves them),
    // read afresh.
    static void writeServices(const std::string& json)
    {
        const std::string path = hostkit::Folders::documentsPath() + hostkit::ServiceSettings::kFileName;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the mode is set and the settings are reloaded.
        std::ofstream(path) << json;
        chmod(path.c_str(), 0600);
        hostkit::ServiceSettings::reload();
    }

    // Hooks that note each call by name; the start screen is shown unless said otherwise.
    PluginChannel::RootHooks recordingHooks()
    {
        PluginChannel::RootHooks hooks;
        // Read at each call, so a test may change startScreen after installing the hooks. The
        // hooks hold the fixture's pointer and must not run once it is gone.
        hooks.hasStartScreen = [this] { return startScreen; };
        hooks.loginReplyHandler = [this](const std::string&) {
            // Noted when the reply is handled, not when the handler is asked for.
            return NetManage::ResponseHandler([this](engine::network::HttpClient*, engine::network::HttpResponse*) {
                hookCalls.push_back("loginReply");
            });
        };
        hooks.startLoad = [this] { hookCalls.push_back("startLoad"); };
        hooks.backToBegin = [this] { hookCalls.push_back("backToBegin"); };
        hooks.showPrompt = [this](const std::string& text) { hookCalls.push_back("prompt " + text); };
        hooks.exitProcess = [this] { hookCalls.push_back("exit"); };
        return hooks;
    }

    UserData* user = nullptr;
    bool startScreen = true;
    std::vector<std::string> hookCalls;
};

} // namespace channeltest
