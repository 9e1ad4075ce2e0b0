/*
 * Gathers log lines into one static list, because the sink is a plain function without an object
 * to write to. Creating a capture empties the list and installs the sink; destroying it removes
 * the sink but leaves the lines.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace testsupport {

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        engine::setLogSink(&LogCapture::sink);
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> collected;
        return collected;
    }
    bool contains(const std::string& text) const
    {
        // Matches within a single line, never across two.
        for (const std::string& line : lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    static void sink(const char* line) { lines().emplace_back(line); }
};

} // namespace testsupport
