/*
 * Puts Scheduler's function queue under load: four producer threads queue 10,000 functions each
 * while the test thread keeps calling update, which runs them. The recording lists and counters
 * are plain variables without a lock, which works only because the functions run on the stepping
 * thread. The producers are joined and a last update made before the results are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Scheduler.h"

using engine::Scheduler;

namespace {

// Functions queued from several threads while the main thread steps: every one runs
// exactly once, on the stepping thread, each thread's in the order queued.
TEST(CrossThread, QueuedFunctionsRunOnTheSteppingThreadInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 10000;
    auto* scheduler = new Scheduler();
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<std::vector<int>> seen(kThreads);
    int calls = 0;
    int offThread = 0;
    std::atomic<int> ready{0};

    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            ++ready;
            // Holds each producer until all four have started, so that their calls overlap instead
            // of running one thread after another.
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kPerThread; ++i) {
                // The values t and i are copied because the function may run after the loop has
                // moved on; what is taken by reference belongs to the test body.
                scheduler->performFunctionInMainThread([&, t, i] {
                    seen[t].push_back(i);
                    ++calls;
                    if (std::this_thread::get_id() != mainThread) {
                        ++offThread;
                    }
                });
            }
        });
    }

    // A lost function would keep the loop waiting forever; the limit turns that into a failed
    // count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (calls < kThreads * kPerThread && std::chrono::steady_clock::now() < deadline) {
        scheduler->update(1.0f / 60);
    }
    for (auto& producer : producers) {
        producer.join();
    }
    scheduler->update(1.0f / 60); // nothing may be left over

    EXPECT_EQ(calls, kThreads * kPerThread);
    EXPECT_EQ(offThread, 0);
    for (int t = 0; t < kThreads; ++t) {
        // The size is asserted first, since the loop below indexes up to kPerThread.
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) {
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
    scheduler->release();
}

} // namespace
