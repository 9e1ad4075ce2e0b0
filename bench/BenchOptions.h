#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The options every benchmark takes: measured frames, warm-up frames and the sizes.
struct BenchOptions {
    int frames = 300;
    int warmup = 30;
    std::vector<int> counts;
};

// Sizes from "a,b,c"; entries that are not positive numbers are skipped.
inline std::vector<int> parseBenchCounts(const std::string& value)
{
    std::vector<int> counts;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t comma = value.find(',', start);
        const int count = std::atoi(value.substr(start, comma - start).c_str());
        if (count > 0) {
            counts.push_back(count);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return counts;
}

// --frames F, --warmup W and --counts a,b,c over the defaults given.
inline BenchOptions parseBenchOptions(int argc, char** argv, BenchOptions options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--frames") {
            options.frames = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--warmup") {
            options.warmup = std::max(0, std::atoi(value.c_str()));
        } else if (key == "--counts") {
            options.counts = parseBenchCounts(value);
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
        }
    }
    return options;
}
