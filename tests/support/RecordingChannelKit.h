/*
 * Stands in for a channel's plug-ins and writes down what they are asked to do. The constructor
 * installs a loader on the agent; when the agent runs it, the loader notes the keys, builds the
 * chosen plug-ins and keeps pointers to the user and push ones. Each plug-in holds a reference to
 * the kit and appends its calls to the kit's lists, which a test reads afterwards. Results are not
 * sent by themselves: the test calls answer() on the user or push plug-in.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/chankit/AgentManager.h"

namespace testsupport {

// One call a recording plug-in received: its name and its arguments as text.
struct KitCall {
    std::string name;
    std::vector<std::string> arguments;
    // Holds a string-map argument, which is not listed in arguments. With several maps in one call
    // the last one remains.
    std::map<std::string, std::string> map;
};

// Which plug-ins a recording kit's load makes.
struct KitPlugins {
    bool user = true;
    bool push = true;
    bool analytics = true;
};

// A channel kit that records every call its plug-ins get and answers any result code
// the test asks for. Installed as the agent's loader while it lives; which plug-ins
// exist and the channel id are the test's choice.
class RecordingChannelKit {
public:
    class User : public chankit::framework::ProtocolUser {
    public:
        explicit User(RecordingChannelKit& kit)
            : _kit(kit)
        {
        }
        std::string getPluginName() const override { return "RecordingUser"; }
        // Looked up at each call, so a test can change the supported set after loading.
        bool isFunctionSupported(const std::string& name) const override { return _kit.supported.count(name) != 0; }
        // Int 3, String "x" and a map are kept as arguments {"3", "x"} plus the map.
        void callFuncWithParam(const std::string& name,
            const std::vector<chankit::framework::PluginParam>& params) override
        {
            KitCall call{name, {}, {}};
            for (const auto& param : params) {
                using Type = chankit::framework::PluginParam::Type;
                switch (param.getCurrentType()) {
                case Type::Int:
                    call.arguments.push_back(std::to_string(param.getIntValue()));
                    break;
                case Type::String:
                    call.arguments.push_back(param.getStringValue());
                    break;
                case Type::StringMap:
                    call.map = param.getStrMapValue();
                    break;
                default:
                    // Keeps a place for a parameter of another type, so the later arguments stay
                    // in position.
                    call.arguments.push_back("?");
                    break;
                }
            }
            _kit.userCalls.push_back(call);
        }
        // Only records the call. The user id does not change and no result goes out until the test
        // calls answer().
        void login() override { _kit.userCalls.push_back({"login", {}, {}}); }
        std::string getUserID() const override { return _kit.userId; }
        // Follows the kit's userId, which is set by default, so the user counts as logged in until
        // a test empties it.
        bool isLogined() const override { return !_kit.userId.empty(); }
        // The kit's answer to the listener.
        void answer(int code, const std::string& message) { actionResult(code, message); }

    private:
        RecordingChannelKit& _kit;
    };

    class Push : public chankit::framework::ProtocolPush {
    public:
        explicit Push(RecordingChannelKit& kit)
            : _kit(kit)
        {
        }
        std::string getPluginName() const override { return "RecordingPush"; }
        bool isFunctionSupported(const std::string&) const override { return false; }
        // Generic calls to this plug-in leave no trace; only startPush and closePush are recorded.
        void callFuncWithParam(const std::string&, const std::vector<chankit::framework::PluginParam>&) override {}
        void startPush() override { _kit.pushCalls.push_back("startPush"); }
        void closePush() override { _kit.pushCalls.push_back("closePush"); }
        void answer(int code, const std::string& message) { actionResult(code, message); }

    private:
        RecordingChannelKit& _kit;
    };

    class Analytics : public chankit::framework::ProtocolAnalytics {
    public:
        explicit Analytics(RecordingChannelKit& kit)
            : _kit(kit)
        {
        }
        std::string getPluginName() const override { return "RecordingAnalytics"; }
        bool isFunctionSupported(const std::string&) const override { return false; }
        void callFuncWithParam(const std::string&, const std::vector<chankit::framework::PluginParam>&) override {}
        void setSessionContinueMillis(long ms) override { record("setSessionContinueMillis", std::to_string(ms)); }
        void setCaptureUncaughtException(bool on) override
        {
            record("setCaptureUncaughtException", on ? "true" : "false");
        }
        void logError(const std::string& id, const std::string& message) override { record("logError", id, message); }
        void logEvent(const std::string& id, const std::map<std::string, std::string>* params) override
        {
            // Notes whether a map was passed, not its contents; an empty map still counts as
            // "params".
            record("logEvent", id, params != nullptr ? "params" : "no params");
        }
        void logTimedEventBegin(const std::string& id) override { record("logTimedEventBegin", id); }
        void logTimedEventEnd(const std::string& id) override { record("logTimedEventEnd", id); }

    private:
        // Joins the call into one line, such as "logEvent start no params". An empty second
        // argument is dropped together with its space, so logError("e1", "") reads "logError e1".
        void record(const std::string& name, const std::string& a, const std::string& b = "")
        {
            _kit.analyticsCalls.push_back(b.empty() ? name + " " + a : name + " " + a + " " + b);
        }
        RecordingChannelKit& _kit;
    };

    explicit RecordingChannelKit(std::string channel, KitPlugins with = KitPlugins())
        : channelId(std::move(channel))
    {
        chankit::framework::AgentManager::getInstance()->setLoader(
            [this, with](const chankit::framework::AgentManager::Keys& given) {
                keys = given;
                ++loads;
                chankit::framework::PluginSet set;
                set.channelId = channelId;
                if (with.user) {
                    set.user = std::make_unique<User>(*this);
                }
                if (with.push) {
                    set.push = std::make_unique<Push>(*this);
                }
                if (with.analytics) {
                    set.analytics = std::make_unique<Analytics>(*this);
                }
                // Taken before the set is handed over; moving the unique_ptr members does not move
                // the plug-ins. A plug-in that was not chosen leaves null here. The casts rely on
                // the set holding the types created just above.
                user = static_cast<User*>(set.user.get());
                push = static_cast<Push*>(set.push.get());
                return set;
            });
    }
    // The loader captures this and the plug-ins refer to the kit, so the agent has to go before
    // the kit's members do.
    ~RecordingChannelKit() { chankit::framework::AgentManager::destroyInstance(); }
    // A copy would not be the object that the loader and the plug-ins point to.
    RecordingChannelKit(const RecordingChannelKit&) = delete;
    RecordingChannelKit& operator=(const RecordingChannelKit&) = delete;

    // The names of the user plug-in's calls, in order.
    std::vector<std::string> userCallNames() const
    {
        std::vector<std::string> names;
        for (const KitCall& call : userCalls) {
            names.push_back(call.name);
        }
        return names;
    }

    std::string channelId;
    std::string userId = "kituser42";
    std::set<std::string> supported;
    // Keys given at the latest load; each load overwrites them.
    chankit::framework::AgentManager::Keys keys;
    int loads = 0;
    // Replaced at each load, and null before the first.
    User* user = nullptr; // owned by the agent while loaded
    Push* push = nullptr;
    std::vector<KitCall> userCalls;
    std::vector<std::string> pushCalls;
    // One line of text per call, in the form record() builds.
    std::vector<std::string> analyticsCalls;
};

} // namespace testsupport
