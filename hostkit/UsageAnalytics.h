#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hostkit {

// The usage-analytics service as it runs here: started with the game's app key, it
// writes each report to the analytics sink as service "usage", and answers its online
// configuration from the service settings ("analytics.online.<key>"), as fetched by
// updateOnlineConfig. Before a start every report is dropped (logged). Main thread only.
class UsageAnalytics {
public:
    static constexpr const char* kService = "usage";
    static constexpr const char* kOnlinePrefix = "analytics.online.";

    // An empty key refuses the start; a key not of its form (24 lower-case hex digits)
    // is logged by name and accepted.
    static bool startWithAppkey(const std::string& appKey);
    static bool isStarted();
    // Takes the online configuration as it stands now.
    static void updateOnlineConfig();
    // "" for a key the configuration lacks.
    static std::string getConfigParams(const std::string& key);

    static void event(const std::string& eventId, const std::string& label);
    static void startLevel(const std::string& level);
    static void finishLevel(const std::string& level);
    static void failLevel(const std::string& level);

    // Back to not started, with no online configuration (tests).
    static void reset();

    static bool isAppKeyForm(const std::string& appKey);

private:
    static void report(const std::string& event, const std::vector<std::pair<std::string, std::string>>& fields);
};

} // namespace hostkit
