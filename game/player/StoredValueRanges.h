#pragma once

#include <string>
#include <vector>

namespace hostkit {
class KeyValueDefaults;
} // namespace hostkit

// The ranges the player's stored values are kept in. A store edited or damaged outside
// the game may hold anything (a level past the last, a negative purse, a 64-bit count,
// text where a number belongs): before the player state is read, each value outside
// its range is held to it, logged, and written back, so the log tells it once.
class StoredValueRanges {
public:
    struct Range {
        std::string key;
        long long low;
        long long high;
    };

    // Those of the player state with the given table sizes.
    static std::vector<Range> playerRanges(int props, int utensils, int ingredients, int levels, int maxLevel);
    // Holds every stored value of the ranges to its range; answers how many were held.
    static int clamp(hostkit::KeyValueDefaults& store, const std::vector<Range>& ranges);
};
