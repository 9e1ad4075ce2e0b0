#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A few threads that stay alive between image batches, so a load does not pay for
// making them. Tasks run in the order posted; a task must keep alive whatever it uses
// (the poster may be gone when it runs).
class DecodeWorkers {
public:
    explicit DecodeWorkers(size_t threadLimit);
    // Runs what is queued, then joins the threads.
    ~DecodeWorkers();
    DecodeWorkers(const DecodeWorkers&) = delete;
    DecodeWorkers& operator=(const DecodeWorkers&) = delete;

    // False when no thread runs or can be made: the caller then does the work itself.
    bool post(std::function<void()> task);
    size_t threadCount() const { return _threads.size(); }

private:
    void run();
    // A thread more while tasks outnumber the idle threads, up to the limit.
    void growFor(size_t waiting);

    const size_t _threadLimit;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _tasks;
    size_t _idle = 0;
    bool _closing = false;
    // Poster's thread only.
    std::vector<std::thread> _threads;
};

} // namespace engine
