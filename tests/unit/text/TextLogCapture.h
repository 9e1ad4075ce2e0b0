/*
 * Gathers engine log lines in one static list that tests can search by substring.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace texttest {

// Collects engine log lines while it lives.
class TextLogCapture {
public:
    TextLogCapture()
    {
        // The list is shared and outlives each object, so lines from an earlier capture are
        // dropped first.
        lines().clear();
        engine::setLogSink([](const char* line) { lines().emplace_back(line); });
    }
    // Resets the sink, so that lines logged later no longer reach the list.
    ~TextLogCapture() { engine::setLogSink(nullptr); }
    TextLogCapture(const TextLogCapture&) = delete;
    TextLogCapture& operator=(const TextLogCapture&) = delete;

    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> collected;
        return collected;
    }
    static bool logged(const std::string& text)
    {
        for (const std::string& line : lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

} // namespace texttest
