#pragma once

#include <string>

// A count of seconds as a clock: "mm:ss" below an hour, "h:mm:ss" from an hour, with the
// given separator; negative counts show as zero.
class ClockText {
public:
    ClockText() = delete;

    static std::string format(int seconds, const std::string& separator = ":");
};
