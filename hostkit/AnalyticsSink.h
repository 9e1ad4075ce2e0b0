#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hostkit {

// Where the stand-ins of the analytics services report: one JSON object per event, one
// line each, appended to "analytics.jsonl" in the data folder (mode 0600):
//   {"time":1709294400,"service":"usage","event":"event","id":"shengjicishu","label":"..."}
// A line is written with one append, so lines never interleave. Texts must be UTF-8;
// an event with any other text is dropped with a log line. A line that would take the file
// past kMaxBytes first moves it to "analytics.jsonl.1" (replacing the older one), so the
// log keeps at most two files' worth.
class AnalyticsSink {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kOldSuffix = ".1";
    static constexpr long long kMaxBytes = 1024 * 1024;

    static std::string path();
    // False (and a log line) when the event was not written.
    static bool append(const std::string& service, const std::string& event, const Fields& fields);
};

} // namespace hostkit
