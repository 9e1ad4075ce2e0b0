/*
 * Builds a list of keys with inclusive bounds from the table sizes, then walks such a list against
 * a key-value store and rewrites only the numbers that fall outside. The list is all the two steps
 * share, so a key missing from it is not checked.
 */
#include "game/player/StoredValueRanges.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "engine/core/Log.h"
#include "hostkit/KeyValueDefaults.h"

namespace {

std::string numbered(const char* format, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

} // namespace

std::vector<StoredValueRanges::Range> StoredValueRanges::playerRanges(int props, int utensils, int ingredients,
    int levels, int maxLevel)
{
    std::vector<Range> ranges = {
        {"jinbi", 0, INT_MAX},
        {"zuanshi", 0, INT_MAX},
        {"tili", 0, INT_MAX},
        {"vip_level", 0, INT_MAX},
        {"jileivipzuanshi", 0, INT_MAX},
        {"guanka_th", 1, maxLevel},
    };
    // Ids run from 0 to one below the table size: 3 props give daoju0_num to daoju2_num.
    for (int id = 0; id < props; ++id) {
        ranges.push_back({numbered("daoju%d_num", id), 0, INT_MAX});
    }
    for (int id = 0; id < utensils; ++id) {
        ranges.push_back({numbered("chuju%d_level", id), 0, INT_MAX});
    }
    for (int id = 0; id < ingredients; ++id) {
        ranges.push_back({numbered("shicai%d", id), 0, INT_MAX});
    }
    for (int level = 0; level < levels; ++level) {
        ranges.push_back({numbered("guanka_%d", level), 0, 3});
    }
    return ranges;
}

int StoredValueRanges::clamp(hostkit::KeyValueDefaults& store, const std::vector<Range>& ranges)
{
    int held = 0;
    for (const Range& range : ranges) {
        const std::optional<hostkit::KeyValueDefaults::Value> value = store.objectForKey(range.key);
        // An absent key stays absent; no default is written for it.
        if (!value) {
            continue;
        }
        // Text is read as the store reads it for a number (its leading integer).
        const long long number = value->kind == hostkit::KeyValueDefaults::Kind::String
            ? store.integerForKey(range.key, 0)
            : static_cast<long long>(value->number);
        // Text whose number is in range stays text; only an outside value is rewritten as an
        // integer.
        if (number >= range.low && number <= range.high) {
            continue;
        }
        // With the ranges built above, guanka_3 at 7 becomes 3 and jinbi at -5 becomes 0.
        const auto kept = static_cast<int>(std::clamp(number, range.low, range.high));
        engine::log("settings store: %s holds %lld, outside %lld..%lld; it is held to %d", range.key.c_str(), number,
            range.low, range.high, kept);
        store.setInteger(range.key, kept);
        ++held;
    }
    return held;
}
