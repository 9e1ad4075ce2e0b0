/*
 * Runs posted tasks on a pool of threads that grows on demand. post queues a task under the mutex,
 * wakes one thread and lets growFor start another if needed; the threads loop in run, taking tasks
 * from the front. The destructor sets _closing, and the threads empty the queue before they end.
 */
#include "engine/render/DecodeWorkers.h"

#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

DecodeWorkers::DecodeWorkers(size_t threadLimit)
    : _threadLimit(threadLimit)
{
}

DecodeWorkers::~DecodeWorkers()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _closing = true;
    }
    _wake.notify_all();
    for (std::thread& thread : _threads) {
        thread.join();
    }
}

bool DecodeWorkers::post(std::function<void()> task)
{
    size_t waiting = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _tasks.push_back(std::move(task));
        // With 3 tasks queued and 2 threads idle, waiting is 1; the comparison keeps the unsigned
        // subtraction from wrapping when idle threads outnumber tasks.
        waiting = _tasks.size() > _idle ? _tasks.size() - _idle : 0;
    }
    _wake.notify_one();
    growFor(waiting);
    if (!_threads.empty()) {
        return true;
    }
    // Nothing will ever run it: take it back.
    std::lock_guard<std::mutex> lock(_mutex);
    _tasks.clear();
    return false;
}

void DecodeWorkers::growFor(size_t waiting)
{
    if (waiting == 0 || _threads.size() >= _threadLimit) {
        return;
    }
    try {
        _threads.emplace_back(&DecodeWorkers::run, this);
    } catch (const std::system_error& error) {
        log("DecodeWorkers: no decoding thread (%s); images are decoded when taken", error.what());
    }
}

void DecodeWorkers::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        ++_idle;
        _wake.wait(lock, [this] { return _closing || !_tasks.empty(); });
        --_idle;
        // An empty queue here means the pool is closing; tasks still queued at that point are run
        // first.
        if (_tasks.empty()) {
            return;
        }
        std::function<void()> task = std::move(_tasks.front());
        _tasks.pop_front();
        lock.unlock();
        task();
        // The task's captures go before the lock is taken again.
        task = nullptr;
        lock.lock();
    }
}

} // namespace engine
