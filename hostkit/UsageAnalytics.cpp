/*
 * Keeps one process-wide record of whether usage reporting has started and which online settings
 * were last taken. Level and event calls go through report, which drops them until startWithAppkey
 * has succeeded and then passes them to AnalyticsSink under kService. updateOnlineConfig copies
 * settings into the record, and getConfigParams reads only that copy, so a changed setting shows
 * after the next update.
 */
#include "hostkit/UsageAnalytics.h"

#include "hostkit/AnalyticsSink.h"
#include "hostkit/HostLog.h"
#include "hostkit/ServiceSettings.h"

namespace hostkit {

namespace {

struct State {
    bool started = false;
    std::map<std::string, std::string> online;
};

State& state()
{
    static State current;
    return current;
}

// Only these keys are looked up, so getConfigParams gives "" for any other key even when a setting
// exists for it.
const char* const kOnlineKeys[] = {"offers", "ischa", "isbanner"};

} // namespace

bool UsageAnalytics::isAppKeyForm(const std::string& appKey)
{
    if (appKey.size() != 24) {
        return false;
    }
    for (const char c : appKey) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// A malformed key is logged without its text and the start goes on. Each successful call appends
// another "start" record, also when already started.
bool UsageAnalytics::startWithAppkey(const std::string& appKey)
{
    if (appKey.empty()) {
        hostkit::log("hostkit: usage analytics not started: no app key is configured (analytics.appKey)");
        return false;
    }
    if (!isAppKeyForm(appKey)) {
        hostkit::log("hostkit: the usage analytics app key is not of its form (24 lower-case hex digits)");
    }
    state().started = true;
    AnalyticsSink::append(kService, "start", {});
    return true;
}

bool UsageAnalytics::isStarted()
{
    return state().started;
}

void UsageAnalytics::updateOnlineConfig()
{
    if (!state().started) {
        hostkit::log("hostkit: usage analytics not started: the online configuration is not fetched");
        return;
    }
    const ServiceSettings& settings = ServiceSettings::shared();
    // Clearing first makes a key that has left the settings disappear here too.
    state().online.clear();
    for (const char* key : kOnlineKeys) {
        const std::string name = std::string(kOnlinePrefix) + key;
        if (settings.has(name)) {
            // Stored under the short key: the setting "analytics.online.offers" is read back as
            // "offers".
            state().online[key] = settings.value(name);
        }
    }
}

std::string UsageAnalytics::getConfigParams(const std::string& key)
{
    const auto found = state().online.find(key);
    return found != state().online.end() ? found->second : std::string();
}

void UsageAnalytics::event(const std::string& eventId, const std::string& label)
{
    report("event", {{"id", eventId}, {"label", label}});
}

void UsageAnalytics::startLevel(const std::string& level)
{
    report("startLevel", {{"level", level}});
}

void UsageAnalytics::finishLevel(const std::string& level)
{
    report("finishLevel", {{"level", level}});
}

void UsageAnalytics::failLevel(const std::string& level)
{
    report("failLevel", {{"level", level}});
}

void UsageAnalytics::reset()
{
    // Assigning a fresh State resets the flag and the map together.
    state() = State();
}

void UsageAnalytics::report(const std::string& event, const AnalyticsSink::Fields& fields)
{
    if (!state().started) {
        hostkit::log("hostkit: usage analytics not started: %s dropped", event.c_str());
        return;
    }
    AnalyticsSink::append(kService, event, fields);
}

} // namespace hostkit
