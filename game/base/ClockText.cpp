/*
 * Formats seconds as clock text, clamping first so that the divisions never see a negative count.
 */
#include "game/base/ClockText.h"

#include <algorithm>
#include <cstdio>

namespace {

const int kHour = 3600;

std::string twoDigits(int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.2d", value);
    return digits;
}

} // namespace

std::string ClockText::format(int seconds, const std::string& separator)
{
    const int s = std::max(0, seconds);
    if (s < kHour) {
        return twoDigits(s / 60) + separator + twoDigits(s % 60);
    }
    // For 3725: 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, giving "1:02:05".
    return std::to_string(s / kHour) + separator + twoDigits(s % kHour / 60) + separator + twoDigits(s % 60);
}
