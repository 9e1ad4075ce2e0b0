#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "bench/BenchOptions.h"

// One program's frame: everything until its GL work has finished.
using BenchFrame = std::function<void()>;

// Milliseconds per frame of two programs after their warm-up, timed in alternating runs
// of ten frames so that a change in the machine's load falls on both alike.
inline std::pair<double, double> timeInterleaved(const BenchFrame& first, const BenchFrame& second,
    const BenchOptions& options)
{
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < options.warmup; ++i) {
        first();
        second();
    }
    constexpr int kRun = 10;
    Clock::duration firstTime{};
    Clock::duration secondTime{};
    for (int done = 0; done < options.frames; done += kRun) {
        const int run = std::min(kRun, options.frames - done);
        Clock::time_point start = Clock::now();
        for (int i = 0; i < run; ++i) {
            first();
        }
        firstTime += Clock::now() - start;
        start = Clock::now();
        for (int i = 0; i < run; ++i) {
            second();
        }
        secondTime += Clock::now() - start;
    }
    const auto perFrame = [&options](Clock::duration spent) {
        return std::chrono::duration<double, std::milli>(spent).count() / options.frames;
    };
    return {perFrame(firstTime), perFrame(secondTime)};
}
