/*
 * Turns each error, event and timed-event mark into one AnalyticsSink record under kService. Begin
 * and end marks are separate records sharing an event id; nothing here pairs them or measures the
 * time between.
 */
#include "hostkit/chankit/LocalAnalyticsPlugin.h"

#include "hostkit/AnalyticsSink.h"
#include "hostkit/HostLog.h"

namespace chankit::framework {

using hostkit::AnalyticsSink;

void LocalAnalyticsPlugin::callFuncWithParam(const std::string& name, const std::vector<PluginParam>&)
{
    hostkit::log("chankit: the analytics plug-in has no function %s", name.c_str());
}

void LocalAnalyticsPlugin::logError(const std::string& errorId, const std::string& message)
{
    AnalyticsSink::append(kService, "error", {{"id", errorId}, {"message", message}});
}

void LocalAnalyticsPlugin::logEvent(const std::string& eventId, const std::map<std::string, std::string>* params)
{
    AnalyticsSink::Fields fields{{"id", eventId}};
    if (params != nullptr) {
        for (const auto& param : *params) {
            // The prefix keeps a parameter apart from the event's own field: one named "id"
            // becomes "param.id". Null params leave just the id.
            fields.emplace_back("param." + param.first, param.second);
        }
    }
    AnalyticsSink::append(kService, "event", fields);
}

void LocalAnalyticsPlugin::logTimedEventBegin(const std::string& eventId)
{
    AnalyticsSink::append(kService, "timedEventBegin", {{"id", eventId}});
}

void LocalAnalyticsPlugin::logTimedEventEnd(const std::string& eventId)
{
    AnalyticsSink::append(kService, "timedEventEnd", {{"id", eventId}});
}

} // namespace chankit::framework
