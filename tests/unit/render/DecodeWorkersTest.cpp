#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/DecodeWorkers.h"

namespace {

using engine::DecodeWorkers;

// Records what ran, in order; a gate holds the one thread busy until opened.
struct Trace {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;
    std::vector<std::string> ran;

    void add(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ran.push_back(name);
        changed.notify_all();
    }
    void waitAtGate()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitForWaiters(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this, count] { return waiting >= count; });
    }
    void openGate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Tasks run in the order posted, and every task posted runs before the workers are gone.
TEST(DecodeWorkers, TasksRunInOrderAndNothingPostedIsDropped)
{
    Trace trace;
    {
        DecodeWorkers workers(1);
        ASSERT_TRUE(workers.post([&trace] {
            trace.waitAtGate();
            trace.add("busy");
        }));
        trace.waitForWaiters(1);
        for (const char* name : {"a", "b", "c"}) {
            workers.post([&trace, name] { trace.add(name); });
        }
        EXPECT_EQ(workers.threadCount(), 1u);
        trace.openGate();
    }
    EXPECT_EQ(trace.ran, (std::vector<std::string>{"busy", "a", "b", "c"}));
}

// Threads are added while tasks wait, up to the limit, and stay for later tasks.
TEST(DecodeWorkers, ThreadsGrowToTheLimitAndAreKept)
{
    Trace trace;
    DecodeWorkers workers(2);
    for (int i = 0; i < 4; ++i) {
        workers.post([&trace] {
            trace.waitAtGate();
            trace.add("task");
        });
    }
    EXPECT_EQ(workers.threadCount(), 2u);
    trace.openGate();
    {
        std::unique_lock<std::mutex> lock(trace.mutex);
        trace.changed.wait(lock, [&trace] { return trace.ran.size() == 4; });
    }
    workers.post([&trace] { trace.add("later"); });
    EXPECT_EQ(workers.threadCount(), 2u);
}

// Without any thread allowed, posting refuses the task so the caller does the work.
TEST(DecodeWorkers, NoThreadsMeansTheCallerWorks)
{
    DecodeWorkers workers(0);
    bool ran = false;
    EXPECT_FALSE(workers.post([&ran] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(workers.threadCount(), 0u);
}

} // namespace
